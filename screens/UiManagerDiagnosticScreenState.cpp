/*
 * Shows board and module versions together with running averages of three measured inputs: a slow
 * channel and a fast input of the analog module, and a multiplexed input of the board. show()
 * resets the selections, fills the screen, clears the sums and starts a timer. From then on poll()
 * passes the module selections on, while sampleReceived() adds up samples and updates the values
 * once per full set. The commands only change the selected index and its label. exit() stops the
 * timer.
 */
#include "screens/UiManagerDiagnosticScreenState.h"

#include <boost/format.hpp>
#include <cstring>
#include <vector>

#include "core/ConfigurationManager.h"
#include "platform/Board.h"
#include "screens/ScreenParams.h"

namespace {

namespace D = Ui::Params::Diagnostic;
using Params = std::vector<Ui::ScreenParamValue>;
using Param = Ui::ScreenParam<Ui::Command>;

// The position in each label table is the input number used by the selection, the command table
// and labelOf(), so the tables must keep the same order.
constexpr const wchar_t* fastLabels[] = {L"Slow Input", L"Fast Channel", L"+2.5V", L"+5V",
                                         L"+6.5V",      L"+15V",         L"-6.5V", L"-2.5V"};
constexpr const wchar_t* muxLabels[] = {L"VDD5V Current", L"Charger Input voltage", L"Batt Current", L"Usb0 Voltage",
                                        L"Usb1 Voltage",  L"AM Voltage",            L"Batt Voltage", L"VDD5V Voltage"};

// Indexed by channel number in show(), so it needs an entry for each channel below SLOW_CHANNELS.
const Param* const slowCommands[] = {
    &D::Slow0Command,  &D::Slow1Command,  &D::Slow2Command,  &D::Slow3Command, &D::Slow4Command,  &D::Slow5Command,
    &D::Slow6Command,  &D::Slow7Command,  &D::Slow8Command,  &D::Slow9Command, &D::Slow10Command, &D::Slow11Command,
    &D::Slow12Command, &D::Slow13Command, &D::Slow14Command, &D::Slow15Command,
};
// These commands are numbered from 1 but the inputs from 0: Fast1Command selects input 0. The mux
// commands below follow the same rule.
const Param* const fastCommands[] = {&D::Fast1Command, &D::Fast2Command, &D::Fast3Command, &D::Fast4Command,
                                     &D::Fast5Command, &D::Fast6Command, &D::Fast7Command, &D::Fast8Command};
const Param* const muxCommands[] = {&D::Mux1Command, &D::Mux2Command, &D::Mux3Command, &D::Mux4Command,
                                    &D::Mux5Command, &D::Mux6Command, &D::Mux7Command, &D::Mux8Command};

// The parameter accepts only arrays of exactly eight labels, which is what makes the fixed bound
// of the check valid. Other inputs give an empty label.
std::wstring labelOf(const wchar_t* const (&labels)[8], std::int32_t input) {
    return input >= 0 && input < 8 ? labels[input] : L"";
}

std::wstring number(std::int64_t n) { return (boost::wformat(L"%d") % n).str(); }

}  // namespace

// Translates a label index into the code sent to the module. Inputs 0 and 1 keep their number and
// the rest skip eight codes, so 2 becomes 10 and 7 becomes 15.
std::int32_t UiManagerDiagnosticScreenState::fastCode(std::int32_t input) { return input < 2 ? input : input + 8; }

// Returns the character right after the first occurrence of the key: in "A=1 B=0" the key "B="
// gives 0.
wchar_t UiManagerDiagnosticScreenState::relayState(const std::string& text, const char* key) {
    const std::size_t at = text.find(key);
    const std::size_t state = at == std::string::npos ? at : at + std::strlen(key);
    // npos is larger than any size, so this one test covers both a missing key and a key with
    // nothing after it.
    if (state >= text.size()) return L'?';
    // Going through unsigned char keeps a byte above 127 from being sign-extended into an
    // unrelated wide character.
    return static_cast<wchar_t>(static_cast<unsigned char>(text[state]));
}

UiManagerDiagnosticScreenState::UiManagerDiagnosticScreenState(UiManager& manager)
    : State(manager, UiManager::DiagnosticScreen), m_timer(manager.out()) {}

UiManagerDiagnosticScreenState::~UiManagerDiagnosticScreenState() = default;

void UiManagerDiagnosticScreenState::show() {
    const AmManager::ModuleInformation& info = out().analogModuleInfo();
    // The channel the module measures; one it did not report reads as the last.
    const std::int32_t reported = info.rr.value_or(SLOW_CHANNELS - 1);
    m_slowChannel = reported >= 0 && reported < SLOW_CHANNELS ? reported : SLOW_CHANNELS - 1;
    // Each showing starts again from the second fast input and the first mux input, whatever was
    // selected before.
    m_fastInput = 1;
    m_muxInput = 0;

    platform::Board& board = platform::board();
    const platform::BoardVersion bsp = board.bspVersion();
    // The version is kept in hundredths: 205 is shown as 2.05, and a version that was not reported
    // as 0.00.
    const std::int32_t version = info.moduleVersion.value_or(0);
    Params params{
        Ui::Params::Status::PowerStatus.value(out().powerStatus()),
        D::Placeholder.value(std::wstring(L"0.0000000e-88")),
        D::Version1.value((boost::wformat(L"H/W  PCB: %d") % static_cast<int>(board.hardwareVersion())).str()),
        D::Version2.value((boost::wformat(L"EE: %d") % ConfigurationManager::hardwareRevision()).str()),
        D::Version3.value((boost::wformat(L"Relay A: %c") % relayState(info.text, "A=")).str()),
        D::Version4.value((boost::wformat(L"Relay B: %c") % relayState(info.text, "B=")).str()),
        D::Version5.value((boost::wformat(L"BSP: %d.%d") % bsp.major % bsp.minor).str()),
        D::Version6.value((boost::wformat(L"Analog: %d.%02d") % (version / 100) % (version % 100)).str()),
        D::SlowValue.value(number(m_slowChannel)),
        D::FastValue.value(labelOf(fastLabels, m_fastInput)),
        D::MuxValue.value(labelOf(muxLabels, m_muxInput)),
    };
    for (std::int32_t n = 0; n < SLOW_CHANNELS; ++n)
        params.push_back(slowCommands[n]->value(Ui::Command(number(n), addCommand([this, n] { selectSlow(n); }))));
    for (std::int32_t i = 0; i < INPUTS; ++i)
        params.push_back(fastCommands[i]->value(Ui::Command(fastLabels[i], addCommand([this, i] { selectFast(i); }))));
    for (std::int32_t i = 0; i < INPUTS; ++i)
        params.push_back(muxCommands[i]->value(Ui::Command(muxLabels[i], addCommand([this, i] { selectMux(i); }))));
    // The value fields start empty and stay so until the first full set of samples has been
    // averaged.
    for (const auto* value : {&D::SlowCurrentValue, &D::SlowAvgValue, &D::FastCurrentValue, &D::FastAvgValue,
                              &D::MuxCurrentValue, &D::MuxAvgValue})
        params.push_back(value->value(std::wstring()));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::diagnostic, std::move(params)));

    m_samplesPerAverage = SAMPLES_PER_AVERAGE;
    // Clearing here keeps samples added up during an earlier showing out of the first average.
    clearSums();
    m_timer.start([this] { poll(); }, POLL_MS, true);
}

// The timer's callback holds this state, so it must not go on running once the screen is left.
void UiManagerDiagnosticScreenState::exit() { m_timer.stop(); }

// Sends both module selections together, so a new choice takes effect at the next poll rather than
// at the key press. The mux input is not part of it, because sampleReceived() reads that from the
// board itself.
void UiManagerDiagnosticScreenState::poll() { out().selectDiagnosticChannel(m_slowChannel, fastCode(m_fastInput)); }

void UiManagerDiagnosticScreenState::selectSlow(std::int32_t channel) {
    m_slowChannel = channel;
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(Params{D::SlowValue.value(number(channel))}));
}

void UiManagerDiagnosticScreenState::selectFast(std::int32_t input) {
    m_fastInput = input;
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(Params{D::FastValue.value(labelOf(fastLabels, input))}));
}

void UiManagerDiagnosticScreenState::selectMux(std::int32_t input) {
    m_muxInput = input;
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(Params{D::MuxValue.value(labelOf(muxLabels, input))}));
}

void UiManagerDiagnosticScreenState::clearSums() {
    m_slowRawSum = 0;
    m_fastSum = 0;
    m_muxSum = 0;
    m_samples = 0;
    m_slowValueSum = 0;
}

// Runs once per module sample and reads the board's input at the same pace, so all sums cover the
// same number of samples.
void UiManagerDiagnosticScreenState::sampleReceived() {
    const AmManager::DiagnosticReadings& record = out().diagnosticReading();
    std::int32_t first = 0, boardValue = 0;
    // A failed board read counts as 0, whatever the call may have left in boardValue.
    if (!platform::board().analogValue(boardChannel(m_muxInput), first, boardValue)) boardValue = 0;
    // A field absent from the record adds 0, and the sample still counts towards the set.
    const std::int32_t fast = record.ad.value_or(0);
    m_slowRawSum += record.sr.value_or(0);
    m_slowValueSum += record.sa.value_or(0.0);
    m_fastSum += fast;
    m_muxSum += boardValue;
    // Nothing is sent until the set is complete, which also guarantees a full count for the
    // divisions below.
    if (++m_samples < m_samplesPerAverage) return;
    const std::int64_t n = m_samplesPerAverage;
    // The pairs differ in meaning: the slow fields carry the averages of two different quantities,
    // sr and sa, while the fast and mux fields carry the last sample and its average. Averages
    // passed through number() lose their fraction, so 2.75 shows as 2.
    Params params{
        D::SlowCurrentValue.value(number(m_slowRawSum / n)),
        D::SlowAvgValue.value((boost::wformat(L"%g") % (m_slowValueSum / static_cast<double>(n))).str()),
        D::FastCurrentValue.value(number(fast)),
        D::FastAvgValue.value(number(m_fastSum / n)),
        D::MuxCurrentValue.value(number(boardValue)),
        D::MuxAvgValue.value(number(m_muxSum / n)),
    };
    // Each average covers its own set of samples; none is carried over into the next.
    clearSums();
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}
