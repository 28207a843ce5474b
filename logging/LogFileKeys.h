/*
 * Holds the fixed words of the log file's header as wide constants, which code turns into UTF-8
 * where it works on bytes. Most are bare words, and the user adds the leading ";" and the ":"
 * around them. Changing a text changes the file format, so files already written would no longer
 * match.
 */
#pragma once
// The keys of a log file's header lines. The log writer and the log-file
// screens both read them from here; the screens also accept the keys the
// writer never emits.

#include <array>
#include <string_view>

namespace LogFileKeys {

inline constexpr std::wstring_view pcSoftware = L"PC Software";
inline constexpr std::wstring_view fileVersion = L"File Version";
inline constexpr std::wstring_view graphColor = L"Graph Color";
inline constexpr std::wstring_view graphMode = L"Graph Mode";
inline constexpr std::wstring_view merge = L"Merge";
inline constexpr std::wstring_view split = L"Split";
inline constexpr std::wstring_view graphType = L"Graph Type";
inline constexpr std::wstring_view binsNumber = L"Bins Number";
inline constexpr std::wstring_view pulsesNumber = L"Pulses Number";
inline constexpr std::wstring_view sampleCount = L"Sample Count";
inline constexpr std::wstring_view logged = L"Logged";
inline constexpr std::wstring_view name = L"Name";
inline constexpr std::wstring_view units = L"Units";
inline constexpr std::wstring_view missingPulsesDetect = L"Missing Pulses Detect";
inline constexpr std::wstring_view notes = L"Notes";
// Written and searched with a ";" in front. It goes into a regex as it is, where dashes outside
// brackets stand for themselves.
inline constexpr std::wstring_view endOfHeader = L"--------------------";
inline constexpr std::wstring_view uploaded = L"Uploaded";
inline constexpr std::wstring_view turboMode = L"Turbo Mode";
inline constexpr std::wstring_view channel = L"Channel";
inline constexpr std::wstring_view math = L"Math";
inline constexpr std::wstring_view subchannel = L"Subchannel";
inline constexpr std::wstring_view details = L"Details";
inline constexpr std::wstring_view statistics = L"Statistics";
inline constexpr std::wstring_view x = L"x";
inline constexpr std::wstring_view y = L"y";
inline constexpr std::wstring_view size = L"size";
// Has a colon of its own, so a line with this key can't be split at its first colon.
inline constexpr std::wstring_view positionMax = L"Zentraxis:Max";
// These two carry their ";" and closing ":" already and are put in front of a second key, as in
// ";Settings:Measuring:"; keyLine would double both signs.
inline constexpr std::wstring_view settings = L";Settings:";
inline constexpr std::wstring_view functions = L";Functions:";
inline constexpr std::wstring_view channelPrefix = L"Channel ";
inline constexpr std::wstring_view mathPrefix = L"Math ";
// The four words are filled with blanks to ten characters each, so they take the same width in a
// column.
inline constexpr std::wstring_view under = L"Under     ";
inline constexpr std::wstring_view over = L"Over      ";
inline constexpr std::wstring_view missed = L"Missed    ";
inline constexpr std::wstring_view none = L"---       ";
// Opens a bracket that the user of the key has to close after the number.
inline constexpr std::wstring_view serialNumberPrefix = L"(s/n:";

// The size is written by hand: a constant more than 36 fails to compile, but one less leaves an
// empty entry at the end without complaint.
inline constexpr std::array<std::wstring_view, 36> all = {
    pcSoftware, fileVersion, graphColor, graphMode, merge, split, graphType, binsNumber, pulsesNumber,
    sampleCount, logged, name, units, missingPulsesDetect, notes, endOfHeader, uploaded, turboMode,
    channel, math, subchannel, details, statistics, x, y, size, positionMax, settings, functions,
    channelPrefix, mathPrefix, under, over, missed, none, serialNumberPrefix,
};

}  // namespace LogFileKeys
