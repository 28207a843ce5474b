/*
 * Finds the board in use: an installed one first, else the process's own, created on demand.
 * Atomic pointers keep the usual lookup free of locks, while the mutex guards creation and
 * replacement.
 */
#include "platform/Board.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::atomic<Board*> g_installed{nullptr};
std::atomic<Board*> g_process{nullptr};
std::mutex g_processMutex;
std::unique_ptr<Board> g_processBoard;
}  // namespace

BatteryInfo BatteryInfo::make(std::uint8_t status, std::uint8_t chargeState, std::uint32_t batteryValue,
                              std::uint32_t chargerInput) {
    BatteryInfo info;
    info.bytes[2] = status;
    info.bytes[3] = chargeState;
    // Stored low byte first, as u32() reads it: 7400 is hex 1CE8, so bytes 4 and 5 become E8 and
    // 1C.
    for (int i = 0; i < 4; ++i) {
        info.bytes[4 + i] = static_cast<std::uint8_t>(batteryValue >> (8 * i));
        info.bytes[12 + i] = static_cast<std::uint8_t>(chargerInput >> (8 * i));
    }
    return info;
}

Board& board() {
    if (Board* b = g_installed.load()) return *b;
    if (Board* b = g_process.load()) return *b;
    std::lock_guard lock(g_processMutex);
    // Tested again under the lock, so threads racing on first use make one board.
    if (!g_processBoard) {
        g_processBoard = makeDefaultBoard();
        g_process = g_processBoard.get();
    }
    return *g_processBoard;
}

void setProcessBoard(std::unique_ptr<Board> board) {
    std::lock_guard lock(g_processMutex);
    g_process = board.get();
    // This destroys the old board, so references obtained from board() before are dead afterwards.
    g_processBoard = std::move(board);
}

BoardInstallation::BoardInstallation(Board& board) : m_previous(g_installed.exchange(&board)) {}

// Restores what was installed before, which is why nested installations must end in reverse order.
BoardInstallation::~BoardInstallation() { g_installed = m_previous; }

}  // namespace platform
