#pragma once
// Values the log tests share: a thermopile head's header, local times and
// readings.

#include <cstdint>

#include "logging/LogFile.h"
#include "platform/LocalTime.h"
#include "sensor/AmReading.h"

namespace logtest {

inline LogHeaderFields thermopileHeader() {
    LogHeaderFields f;
    f.editionName = L"Vantorel";
    f.editionCode2 = L"VT";
    f.instrumentSerial = 4711;
    f.headTypeName = L"Thermopile";
    f.sensorName = L"L30A";
    f.sensorSerial = L"123456";
    f.units = L"W";
    f.notes = L"Vantorel log file.";
    f.measuringMode = 2;
    f.range = L"30W";
    return f;
}

inline platform::SystemTime localTimeAt(int day, int month, int year, int hour, int minute, int second, int ms = 0) {
    platform::SystemTime t;
    t.day = day;
    t.month = month;
    t.year = year;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.milliseconds = ms;
    return t;
}

// A reading at `timeUs`; its raw value is the value times rawScale.
inline AmReading readingAt(std::uint64_t timeUs, double value, std::uint32_t status = 0, double rawScale = 1) {
    AmReading r;
    r.time = timeUs;
    r.value = value;
    r.rawValue = value * rawScale;
    r.status = status;
    return r;
}

}  // namespace logtest
