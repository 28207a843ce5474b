/*
 * Copies the seven stored fields between the struct and ConfigurationManager, one getter or setter
 * for each; the working fields of a run stay untouched.
 */
#include "logging/LogSettings.h"

#include "core/ConfigurationManager.h"

void LogSettings::load() {
    stopMode = ConfigurationManager::logStopCondition();
    storeMode = ConfigurationManager::logSampling();
    storageRate = ConfigurationManager::logSampleValue();
    storeAllReadings = ConfigurationManager::logDecimation();
    numberOfReadings = ConfigurationManager::logPoints();
    duration = ConfigurationManager::logDuration();
    interval = ConfigurationManager::logInterval();
}

// A storeAllReadings of 0 goes back as 0, since decimation() changes it for use and not in the
// field.
void LogSettings::save() const {
    ConfigurationManager::setLogStopCondition(stopMode);
    ConfigurationManager::setLogSampling(storeMode);
    ConfigurationManager::setLogSampleValue(storageRate);
    ConfigurationManager::setLogDecimation(storeAllReadings);
    ConfigurationManager::setLogPoints(numberOfReadings);
    ConfigurationManager::setLogDuration(duration);
    ConfigurationManager::setLogInterval(interval);
}
