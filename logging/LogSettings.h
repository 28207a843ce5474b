#pragma once
// How a log run samples the readings and when it ends. The first seven
// fields are the user's choices, kept in the EEPROM; the rest is the working
// state of the column writer during a run and is never stored.

#include <cstdint>

struct LogSettings {
    enum StopMode : std::uint32_t { stopManually = 0, stopAfterDuration = 1, stopAfterReadings = 2 };
    enum StoreMode : std::uint32_t { storeEveryReading = 1, storeEveryNth = 2, storePerInterval = 3 };
    enum StorageRate : std::uint32_t { storeSample = 1, storeAverage = 2 };

    std::uint32_t stopMode = stopAfterDuration;
    std::uint32_t storeMode = storeEveryReading;
    std::uint32_t storageRate = storeSample;
    // N of storeEveryNth, and a factor of the reading count of stopAfterReadings.
    // 0 (a blank EEPROM) counts as 1.
    std::uint32_t storeAllReadings = 0;
    std::uint32_t numberOfReadings = 0;
    std::uint32_t duration = 0;  // seconds, for stopAfterDuration
    std::uint32_t interval = 0;  // seconds between samples, for storePerInterval

    bool flag = false;
    bool firstReadingPending = true;
    // The writer's start time (µs, the first reading's time stamp) during a run.
    const std::uint64_t* startTime = nullptr;
    std::uint64_t count = 0;  // readings handled since the first one
    double valueSum = 0;
    double rawSum = 0;
    std::uint64_t averaged = 0;
    std::uint32_t percent = 0;
    std::uint64_t nextSampleTime = 0;  // ms

    // The stored fields from the EEPROM, and back.
    void load();
    void save() const;

    // N, with 0 read as 1.
    std::uint64_t decimation() const { return storeAllReadings == 0 ? 1 : storeAllReadings; }
};
