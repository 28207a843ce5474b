#include "screens/UiManagerExposureScreenStates.h"

#include <boost/format.hpp>

#include <cmath>
#include <limits>

#include "core/ConfigurationManager.h"
#include "core/Saturate.h"
#include "core/HeadType.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"

namespace {

namespace E = Ui::Params::Exposure;
namespace D = Ui::Params::Dosage;
namespace R = Ui::Params::Reading;
using Params = std::vector<Ui::ScreenParamValue>;


struct Timeout {
    const Ui::ScreenParam<Ui::Command>& param;
    std::uint32_t caption;
    std::int32_t seconds;
};
const Timeout timeouts[] = {
    {E::Timeout1Command, Strings::_1Sec, 1},         {E::Timeout2Command, Strings::_3Sec, 3},
    {E::Timeout3Command, Strings::_10Sec, 10},       {E::Timeout4Command, Strings::_30Sec, 30},
    {E::Timeout5Command, Strings::_1Minute, 60},     {E::Timeout6Command, Strings::_3Minutes, 180},
    {E::Timeout7Command, Strings::_10Minutes, 600},  {E::Timeout8Command, Strings::_30Minutes, 1800},
    {E::Timeout9Command, Strings::_1Hour, 3600},
};

struct PulseCount {
    const Ui::ScreenParam<Ui::Command>& param;
    std::int32_t pulses;
};
const PulseCount pulseCounts[] = {
    {E::Pulses1Command, 1},     {E::Pulses2Command, 2},     {E::Pulses3Command, 5},     {E::Pulses4Command, 10},
    {E::Pulses5Command, 20},    {E::Pulses6Command, 50},    {E::Pulses7Command, 100},   {E::Pulses8Command, 200},
    {E::Pulses9Command, 500},   {E::Pulses10Command, 1000}, {E::Pulses11Command, 2000}, {E::Pulses12Command, 5000},
};

std::int64_t elapsedSeconds(const AmExposureRecord& record) { return record.secondCount / 10; }

std::wstring pulsesValue(const AmExposureRecord& record) {
    return (boost::wformat(L"%d") % record.firstCount).str();
}

// The start of a run: nothing summed yet.
AmExposureRecord emptyRecord() {
    AmExposureRecord record;
    record.frequency = std::numeric_limits<double>::quiet_NaN();
    return record;
}

// The over-range statuses, as the reading screens show them.
std::wstring statusText(std::uint32_t status, bool& overRange) {
    overRange = true;
    switch (status) {
    case ReadingStatus::OverRange: return StringManager::getString(Strings::OVER);
    case ReadingStatus::Over:
    case ReadingStatus::PeakOver:
    case ReadingStatus::EnergyOver: return StringManager::getString(Strings::Over);
    case ReadingStatus::OverLower: return StringManager::getString(Strings::over);
    default: break;
    }
    overRange = false;
    return status == ReadingStatus::Saturated ? StringManager::getString(Strings::SAT) : std::wstring();
}

}  // namespace

std::wstring exposureElapsedText(std::int64_t tenths) {
    const std::int64_t seconds = tenths / 10;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = (seconds - hours * 3600) / 60;
    return (boost::wformat(L"%02d:%02d:%02d") % hours % minutes % (seconds % 60)).str();
}

// ---- Dosage -----------------------------------------------------------------

Ui::Command UiManagerDosageScreenState::startStopCommand() {
    return Ui::Command(StringManager::getString(m_running ? Strings::Stop : Strings::Start), false,
                       addCommand([this] { startStop(); }));
}

void UiManagerDosageScreenState::show() {
    refreshExponents();
    Params params;
    addCommonParams(params);
    params.push_back(D::TimeValue.value(exposureElapsedText(0)));
    params.push_back(D::StartStopCommand.value(startStopCommand()));
    const bool full = ConfigurationManager::featureSet() == ConfigurationManager::featureSet2;
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(full ? L"Dosage" : L"VTDosage"),
                                                       std::move(params)));
    out().resetExposure();
}

void UiManagerDosageScreenState::exit() {
    // A run left behind would go on summing in the module.
    if (m_running) out().stopExposure();
    UiManagerMeasurementScreenState::exit();
}

void UiManagerDosageScreenState::startStop() {
    const bool starting = !m_running;
    m_running = starting;
    m_sampling = starting;
    Params params;
    if (!starting) {
        params.push_back(D::StartStopCommand.value(startStopCommand()));
        out().stopExposure();
        sendParams(std::move(params));
        return;
    }
    if (m_overRangeSeen) {
        m_overRangeSeen = false;
        sampleReceived();
    }
    params.push_back(D::StartStopCommand.value(startStopCommand()));
    params.push_back(D::TimeValue.value(exposureElapsedText(0)));
    out().resetExposure();
    out().startExposure();
    sendParams(std::move(params));
}

void UiManagerDosageScreenState::sampleReceived() {
    if (!m_sampling) return;
    const Sample s = out().latestSample();
    bool overRange = false;
    const std::wstring status = statusText(s.status, overRange);
    if (overRange) m_overRangeSeen = true;
    sendParams({R::GraphicReading.value(s.value), R::ReadingStatus.value(status)});
}

void UiManagerDosageScreenState::exposureUpdated() {
    const AmExposureRecord r = out().exposureTotals();
    Params params;
    if (m_running && !out().exposureStatusFlag() && elapsedSeconds(r) >= longestRunSeconds) {
        m_running = false;
        m_sampling = false;
        params.push_back(D::StartStopCommand.value(startStopCommand()));
        out().stopExposure();
    }
    params.push_back(E::PulsesValue.value(pulsesValue(r)));
    params.push_back(D::TimeValue.value(exposureElapsedText(r.secondCount)));
    sendParams(std::move(params));
}

// ---- Exposure ---------------------------------------------------------------

UiManagerExposureScreenState::UiManagerExposureScreenState(UiManager& manager)
    : UiManagerMeasurementScreenState(manager, false), m_previous(emptyRecord()) {}

Ui::Command UiManagerExposureScreenState::startStopCommand() {
    return Ui::Command(StringManager::getString(m_running ? Strings::Stop : Strings::Start), false,
                       addCommand([this] { startStop(); }));
}

void UiManagerExposureScreenState::addStopMethodParams(Params& params) {
    std::wstring caption = StringManager::getString(Strings::Manual);
    double timeoutIndex = 0;
    double pulsesIndex = 0;
    if (m_stopMethod == timeoutStop) {
        caption.clear();
        for (std::size_t i = 0; i < std::size(timeouts); ++i) {
            if (timeouts[i].seconds != m_timeLimit) continue;
            caption = StringManager::getString(timeouts[i].caption);
            timeoutIndex = static_cast<double>(i);
        }
    } else if (m_stopMethod == pulsesStop) {
        caption = (boost::wformat(L"%d %s") % m_pulseLimit % StringManager::getString(Strings::Pulses)).str();
        for (std::size_t i = 0; i < std::size(pulseCounts); ++i)
            if (pulseCounts[i].pulses == m_pulseLimit) pulsesIndex = static_cast<double>(i);
    }
    params.push_back(E::StopMethodCaption.value(caption));
    params.push_back(E::StopMethodIndex.value(static_cast<double>(m_stopMethod)));
    params.push_back(E::StopTimeoutMethodIndex.value(timeoutIndex));
    params.push_back(E::StopPulsesMethodIndex.value(pulsesIndex));
}

void UiManagerExposureScreenState::show() {
    refreshExponents();
    // The screen starts idle, with the module's sum cleared below.
    m_running = false;
    m_holding = false;
    Params params;
    addCommonParams(params);
    params.push_back(E::SupportStopPulsesMethod.value(out().headType() != core::headPhotodiode));
    params.push_back(E::PulsesValue.value(std::wstring(L"0")));
    params.push_back(E::TimeValue.value(exposureElapsedText(0)));
    params.push_back(R::NumericReading.value(std::wstring(L"0.000")));
    params.push_back(E::StartStopCommand.value(startStopCommand()));
    const auto command = [this](std::wstring caption, std::function<void()> callback) {
        return Ui::Command(std::move(caption), false, addCommand(std::move(callback)));
    };
    params.push_back(E::ResetCommand.value(command(StringManager::getString(Strings::Reset), [this] { resetGraph(); })));
    params.push_back(E::StopManualCommand.value(
        command(StringManager::getString(Strings::Manual), [this] { chooseStopMethod(manualStop, 0); })));
    for (const Timeout& t : timeouts)
        params.push_back(t.param.value(command(StringManager::getString(t.caption),
                                               [this, s = t.seconds] { chooseStopMethod(timeoutStop, s); })));
    for (const PulseCount& p : pulseCounts)
        params.push_back(p.param.value(command((boost::wformat(L"%d") % p.pulses).str(),
                                               [this, n = p.pulses] { chooseStopMethod(pulsesStop, n); })));
    // What the state keeps: a screen shown again says the method in force.
    addStopMethodParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Exposure"), std::move(params)));
    clearRun();
}

void UiManagerExposureScreenState::exit() {
    if (m_running) out().stopExposure();
    UiManagerMeasurementScreenState::exit();
}

void UiManagerExposureScreenState::clearRun() {
    // The module's reset clears the sum but does not end a run: it is paused first.
    out().stopExposure();
    out().resetExposure();
    m_previous = emptyRecord();
}

void UiManagerExposureScreenState::startStop() {
    m_running = !m_running;
    m_holding = false;
    if (m_running)
        out().startExposure();
    else
        out().stopExposure();
    sendParams({E::StartStopCommand.value(startStopCommand())});
}

void UiManagerExposureScreenState::resetGraph() {
    clearRun();
    m_running = false;
    m_holding = false;
    sendParams({E::PulsesValue.value(std::wstring(L"0")), E::TimeValue.value(exposureElapsedText(0)),
                R::NumericReading.value(formatReading(0.0, rangeExponent).digits),
                E::StartStopCommand.value(startStopCommand())});
}

void UiManagerExposureScreenState::chooseStopMethod(StopMethod method, std::int32_t limit) {
    m_stopMethod = method;
    if (method == timeoutStop) m_timeLimit = limit;
    if (method == pulsesStop) m_pulseLimit = limit;
    Params params;
    addStopMethodParams(params);
    sendParams(std::move(params));
}

void UiManagerExposureScreenState::readingUpdated() {
    // The corrected totals of a run that ended stay on the screen.
    if (!m_holding) UiManagerMeasurementScreenState::readingUpdated();
}

void UiManagerExposureScreenState::exposureUpdated() {
    if (m_holding) return;
    AmExposureRecord r = out().exposureTotals();
    Params params;
    if (!out().exposureStatusFlag()) {
        const std::int64_t seconds = elapsedSeconds(r);
        const bool reached = (m_stopMethod == timeoutStop && m_timeLimit <= seconds) ||
                             (m_stopMethod == pulsesStop && m_pulseLimit <= static_cast<std::int64_t>(r.firstCount));
        if (reached) {
            const bool passed = (m_stopMethod == timeoutStop && m_timeLimit < seconds) ||
                                (m_stopMethod == pulsesStop && m_pulseLimit < static_cast<std::int64_t>(r.firstCount));
            m_running = false;
            m_holding = true;
            params.push_back(E::StartStopCommand.value(startStopCommand()));
            const std::int32_t limit = m_stopMethod == timeoutStop ? m_timeLimit : m_pulseLimit;
            if (passed) r = interpolate(m_previous, r, m_stopMethod, limit);
            const FormattedValue total = formatReading(r.value, rangeExponent);
            params.push_back(R::NumericReading.value(total.digits));
            params.push_back(R::ReadingUnits.value(total.unit));
            clearRun();
        }
    }
    params.push_back(E::PulsesValue.value(pulsesValue(r)));
    m_previous = m_holding ? emptyRecord() : r;
    params.push_back(E::TimeValue.value(exposureElapsedText(r.secondCount)));
    sendParams(std::move(params));
}

AmExposureRecord UiManagerExposureScreenState::interpolate(const AmExposureRecord& p, const AmExposureRecord& current,
                                                           StopMethod method, std::int32_t limit) {
    platform::debugPrint(L"calculate_proportionality is activate\r\n");
    AmExposureRecord r = current;
    const auto whole = [](double x) { return core::saturatingCast<std::uint32_t>(std::trunc(x), 0); };
    // The count the limit is on (tenths of a second or pulses), and the other one.
    using Count = std::uint32_t AmExposureRecord::*;
    const bool byTime = method == timeoutStop;
    const Count axis = byTime ? &AmExposureRecord::secondCount : &AmExposureRecord::firstCount;
    const Count other = byTime ? &AmExposureRecord::firstCount : &AmExposureRecord::secondCount;
    const double target = byTime ? limit * 10.0 : static_cast<double>(limit);
    if (r.*axis == p.*axis) {
        r.*other = p.*other;
        r.value = p.value;
    } else {
        const double step = static_cast<double>(r.*axis) - p.*axis;
        const double span = target - p.*axis;
        r.value = (r.value - p.value) / step * span + p.value;
        r.*other = whole((static_cast<double>(r.*other) - p.*other) / step * span + p.*other);
    }
    r.*axis = whole(target);
    return r;
}
