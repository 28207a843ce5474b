#pragma once
// The zeroing screen: the user (or a PC, through the Brain) starts, aborts
// and saves a zeroing of the instrument or the sensor, which runs in the
// analog module. While one runs the screen asks the module for its status
// once a second; the Brain tells the screen of every change of the zeroing
// state, so that keys and PC commands end the same way. A zeroing the module
// never finishes is given up after a while with a message.

#include <cstdint>
#include <optional>

#include "core/Timer.h"
#include "screens/UiManager.h"

class UiManagerZeroScreenState : public UiManager::State {
public:
    static constexpr std::uint32_t POLL_MS = 1000;
    // Polls of a zeroing that has not ended before it is given up: the
    // module takes about 30 seconds.
    static constexpr std::uint32_t MAX_POLLS = 120;

    // The title and the instruction of a head type (string ids).
    struct Texts {
        std::uint16_t title;
        std::uint16_t instruction;
    };
    static Texts textsFor(std::uint32_t headType);

    explicit UiManagerZeroScreenState(UiManager& manager);
    ~UiManagerZeroScreenState() override;

    void exit() override;
    void show() override;
    void zeroingStarted() override;
    void abortStarted() override;
    void zeroingCompleted() override;
    void zeroingFailed() override;
    void zeroingSaved() override;

private:
    void poll();
    Ui::Command startAbortCommand(bool start);
    void sendState(std::uint16_t textId, std::optional<bool> start);

    Timer m_timer;
    std::uint32_t m_polls = 0;
    bool m_timedOut = false;
    bool m_reportedStatus = false;
};
