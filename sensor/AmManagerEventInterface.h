#pragma once
// What the sensor manager reports to the Brain, on the Brain thread.

#include <string>

#include "core/PcRequestOrigin.h"
#include "sensor/AmReading.h"
#include "sensor/FromAmModule.h"

class AmManagerEventInterface {
public:
    virtual ~AmManagerEventInterface() = default;

    // A firmware upgrade is due but three have failed.
    virtual void firmwareError() = 0;
    virtual void firmwareUpgradeStarted() = 0;
    // The module's settings were read again and committed (true, -1).
    virtual void settingsReloaded(bool reloaded, int range) = 0;
    virtual void adValueReceived(const FromAmModule::AdResponse& response) = 0;
    // A stream line of an exposure mode.
    virtual void readingReceived(const AmExposureRecord& record) = 0;
    // Any other stream line, or the beam-track answer.
    virtual void trackReceived(const AmReading& reading) = 0;
    // The answer to a single power or energy query.
    virtual void queriedReadingReceived(double value, bool overload) = 0;
    virtual void sensorChanged() = 0;
    virtual void filterChanged() = 0;
    // The range in use changed (the module ranges automatically).
    virtual void rangeChanged() = 0;
    virtual void passThroughResponse(const std::string& reply, const PcRequestOrigin& origin) = 0;
    virtual void pcStreamData(const std::string& text) = 0;
    virtual void passThroughFailure(const PcRequestOrigin& origin) = 0;
    virtual void showMessage(const std::wstring& text) = 0;
};
