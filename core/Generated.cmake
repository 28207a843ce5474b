# The English string table: made from assets/strings/english.txt by a small
# build tool that reads it with the program's own language-file reader.
add_executable(lpm_make_string_table
  ${CMAKE_SOURCE_DIR}/tools/MakeStringTable.cpp
  ${CMAKE_SOURCE_DIR}/platform/StringTableFile.cpp
  ${CMAKE_SOURCE_DIR}/platform/Utf8.cpp)
target_include_directories(lpm_make_string_table PRIVATE ${CMAKE_SOURCE_DIR})

# The same tool names the ids after their texts in core/Strings.h.
set(LPM_ENGLISH_STRINGS_CPP ${CMAKE_BINARY_DIR}/generated/core/EnglishStrings.cpp)
set(LPM_STRING_IDS_H ${CMAKE_BINARY_DIR}/generated/core/Strings.h)
add_custom_command(
  OUTPUT ${LPM_ENGLISH_STRINGS_CPP} ${LPM_STRING_IDS_H}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/core
  COMMAND lpm_make_string_table ${CMAKE_SOURCE_DIR}/assets/strings/english.txt ${LPM_ENGLISH_STRINGS_CPP}
          ${LPM_STRING_IDS_H}
  DEPENDS lpm_make_string_table ${CMAKE_SOURCE_DIR}/assets/strings/english.txt
  COMMENT "Making the English string table"
  VERBATIM)
target_sources(lpm_lib PRIVATE ${LPM_ENGLISH_STRINGS_CPP} ${LPM_STRING_IDS_H})
