# The resource table: assets/resources/resources.txt and its PNG files,
# compiled by assets/resources/rescomp.cpp into a source of lpm_lib.
set(LPM_RES_DIR ${CMAKE_SOURCE_DIR}/assets/resources)
set(LPM_RES_OUT ${CMAKE_BINARY_DIR}/generated/platform/ResourceData.cpp)
add_executable(lpm_rescomp ${LPM_RES_DIR}/rescomp.cpp)
file(GLOB LPM_RES_PICTURES CONFIGURE_DEPENDS ${LPM_RES_DIR}/*.png)
add_custom_command(OUTPUT ${LPM_RES_OUT}
  COMMAND lpm_rescomp ${LPM_RES_DIR}/resources.txt ${LPM_RES_OUT}
  DEPENDS lpm_rescomp ${LPM_RES_DIR}/resources.txt ${LPM_RES_PICTURES}
  COMMENT "Compiling the resource table")
target_sources(lpm_lib PRIVATE ${LPM_RES_OUT})
