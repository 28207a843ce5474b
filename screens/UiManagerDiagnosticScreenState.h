#pragma once
// "Diagnostic": a service page with the versions of the board, its support
// library and the analog module, the state of the module's two relays, and
// live readings of three measurement paths the user picks with soft keys: a
// slow channel of the module (0..15), a fast input of the module (8), and an
// analog multiplexer channel of the board (8 supplies and battery signals).
// Every 200 ms the module is asked to measure; each answer adds one sample,
// and every fifth answer shows the latest values and the average of the
// five, as the module and the board report them.

#include <array>
#include <cstdint>
#include <string>

#include "core/Timer.h"
#include "screens/UiManager.h"

class UiManagerDiagnosticScreenState : public UiManager::State {
public:
    static constexpr std::int32_t SAMPLES_PER_AVERAGE = 5;
    static constexpr std::uint32_t POLL_MS = 1000 / SAMPLES_PER_AVERAGE;
    static constexpr std::int32_t SLOW_CHANNELS = 16;
    static constexpr std::int32_t INPUTS = 8;  // fast and multiplexer inputs each

    // The code the module takes for fast input 0..7.
    static std::int32_t fastCode(std::int32_t input);
    // The board's analog channel of multiplexer input 0..7.
    static std::uint32_t boardChannel(std::int32_t input) { return static_cast<std::uint32_t>(input) + 8; }
    // The character after "A=" or "B=" in the module's relay text; '?' without one.
    static wchar_t relayState(const std::string& text, const char* key);

    explicit UiManagerDiagnosticScreenState(UiManager& manager);
    ~UiManagerDiagnosticScreenState() override;

    void exit() override;
    void show() override;
    void sampleReceived() override;

    std::int32_t slowChannel() const { return m_slowChannel; }
    std::int32_t fastInput() const { return m_fastInput; }
    std::int32_t muxInput() const { return m_muxInput; }

private:
    void poll();
    void selectSlow(std::int32_t channel);
    void selectFast(std::int32_t input);
    void selectMux(std::int32_t input);
    void clearSums();

    // Wider than the answers: five of the module's numbers never overflow.
    std::int64_t m_slowRawSum = 0;
    std::int64_t m_fastSum = 0;
    std::int64_t m_muxSum = 0;
    std::int32_t m_samples = 0;
    std::int32_t m_samplesPerAverage = SAMPLES_PER_AVERAGE;
    double m_slowValueSum = 0;
    Timer m_timer;
    std::int32_t m_slowChannel = 0;
    std::int32_t m_fastInput = 1;
    std::int32_t m_muxInput = 0;
};
