// Any "AW" answer into a wavelength setting, and every selection and edit
// of what it made: a setting is made only when its current entry is in its
// list, every entry of a range is either empty or inside the range (when
// the range has its ends in order), and no
// index reaches past the list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MessageQueue.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sensor/AmManager.h"
#include "sensor/WavelengthSetting.h"

namespace {

// The manager's transport: commands are dropped, nothing comes back.
class NullPort : public AmModulePort {
public:
    void sendMessage(std::unique_ptr<ToAmModule::Message>) override {}
    void sendAlertMessage(std::unique_ptr<ToAmModule::Message>) override {}
    std::unique_ptr<FromAmModule::Message> getMessage() override { return m_inbound.read(); }
    platform::Handle fromModuleReadHandle() override { return m_inbound.readHandle(); }

private:
    MessageQueue<FromAmModule::Message> m_inbound;
};

class NoEvents : public AmManagerEventInterface {
public:
    void firmwareError() override {}
    void firmwareUpgradeStarted() override {}
    void settingsReloaded(bool, int) override {}
    void adValueReceived(const FromAmModule::AdResponse&) override {}
    void readingReceived(const AmExposureRecord&) override {}
    void trackReceived(const AmReading&) override {}
    void queriedReadingReceived(double, bool) override {}
    void sensorChanged() override {}
    void filterChanged() override {}
    void rangeChanged() override {}
    void passThroughResponse(const std::string&, const PcRequestOrigin&) override {}
    void pcStreamData(const std::string&) override {}
    void passThroughFailure(const PcRequestOrigin&) override {}
    void showMessage(const std::wstring&) override {}
};

AmManager& manager() {
    static platform::FakeBoard board;
    static NullPort port;
    static NoEvents events;
    static AmManager instance(events, port);
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setDebugToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<WavelengthSetting> setting = WavelengthSetting::create(manager(), answer);
    if (!setting) return 0;
    const std::size_t count = setting->choices().size();
    if (count != 0 && setting->currentIndex() >= count) std::abort();
    WavelengthSetting::Range* range = setting->continuousRange();
    for (std::uint32_t i = 0; i <= count; ++i) {
        setting->select(i);
        if (!range) continue;
        const std::int32_t value = range->valueAt(i);
        const bool ordered = range->minWavelength() <= range->maxWavelength();
        if (ordered && i < count && value != 0 && (value < range->minWavelength() || value > range->maxWavelength()))
            std::abort();
        range->setValue(i, 0);
        range->setValue(i, range->minWavelength());
        range->setValue(i, range->maxWavelength());
    }
    return 0;
}
