#pragma once
// The instrument core. It owns the managers that face the other threads and
// implements the interfaces through which they call back, and the timer
// service. Everything it owns runs on the Brain thread, one message or one
// timer callback at a time.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/MainLoop.h"
#include "core/PowerManager.h"
#include "core/PowerManagerOutInterface.h"
#include "core/Timer.h"
#include "core/TimerLists.h"
#include "pclink/PcCommsManager.h"
#include "pclink/PcCommsManagerOutInterface.h"
#include "screens/UiManager.h"
#include "screens/UiManagerOutInterface.h"
#include "sensor/AmManager.h"
#include "sensor/AmManagerEventInterface.h"

class Brain : public AmManagerEventInterface,
              public UiManagerOutInterface,
              public PcCommsManagerOutInterface,
              public PowerManagerOutInterface {
public:
    Brain();
    ~Brain() override;
    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;

    // The main loop; returns only when the process is asked to end.
    void run();
    // One wake of the main loop (false once the process is ending).
    bool runOnce() { return m_loop->round(); }

    void resetState();

    // TimerInterface
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                    bool deferred) override;
    void stopTimer(std::uint64_t id) override;
    std::uint32_t timeToWaitForNextTimer() { return m_timerLists.timeToWaitForNextTimer(); }
    void fireDueTimers() { m_timerLists.fireDueTimers(); }
    void fireDueDeferredTimers() { m_timerLists.fireDueDeferredTimers(); }

    // UiManagerOutInterface
    void stopMeasurement() override;

    // PcCommsManagerOutInterface
    void RestartApplication() override;
    void restartAnalogModule() override;
    void setPcControlMode(bool on) override;
    void setPcStreaming(bool on) override;
    void freezeKeypad(bool on) override;

    // PowerManagerOutInterface
    void powerStatusChanged() override;

    PowerManager& powerManager() { return m_powerManager; }
    AmManager& amManager() { return m_amManager; }
    UiManager& uiManager() { return m_uiManager; }
    PcCommsManager& pcCommsManager() { return m_pcCommsManager; }
    std::uint32_t zeroState() const { return m_zeroState; }
    bool keypadFrozen() const { return m_keypadFrozen; }
    double savedOffset() const { return m_savedOffset; }

private:
    TimerLists m_timerLists;
    std::uint32_t m_zeroState = 0;
    bool m_keypadFrozen = false;
    Timer m_eventTimer;
    bool m_sensorChanged = false;
    bool m_filterChanged = false;
    bool m_pcExposureRunning = false;
    Timer m_logTimer;
    bool m_stop = false;
    [[maybe_unused]] bool m_showTotal = false;
    double m_savedOffset = std::numeric_limits<double>::quiet_NaN();
    PowerManager m_powerManager;
    AmManager m_amManager;
    UiManager m_uiManager;
    PcCommsManager m_pcCommsManager;
    [[maybe_unused]] bool m_usbConnected = false;
    std::unique_ptr<MainLoop> m_loop;
};
