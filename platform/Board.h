#pragma once
// The board of the instrument: EEPROM bytes, battery and charger, backlight,
// the analog module's power, the keypad state, general-purpose pins, the
// board's analog channels, its versions, reset and shut-down. On the device
// this is the board support library; here it is a Board object reached
// through board(): the simulated board by default (sim/SimBoard.h), or a
// FakeBoard (platform/FakeBoard.h) that a test installs for its lifetime.
//
// The calls report nothing to the instrument that it would act on: values
// are taken as they come. Addresses outside the EEPROM are refused (a read
// gives 0xFF) and say so in their result, so that the PC link can check.
// Shut-down and reset are recorded and end this process at most; nothing
// here ever acts on the host machine.
//
// Threads: every call may come from any thread (the EEPROM from the Brain,
// UI and PC threads, the backlight from the UI thread, the module power from
// the "AM" thread, the battery from the Brain thread).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

inline constexpr std::uint32_t EEPROM_SIZE = 2048;
inline constexpr std::uint32_t KEY_COUNT = 10;       // keypad bits 0..9
inline constexpr std::uint32_t CHARGER_PRESENT = 10000;  // charger input above this: connected

// The board's 20-byte battery information record, as the board fills it.
struct BatteryInfo {
    std::array<std::uint8_t, 20> bytes{};

    std::uint8_t status() const { return bytes[2]; }        // non-zero while a switched-on charger is plugged in
    std::uint8_t chargeState() const { return bytes[3]; }   // non-zero while charging
    std::uint32_t batteryValue() const { return u32(4); }   // millivolt-like battery reading
    std::uint32_t chargerInput() const { return u32(12); }  // above 10000 while a charger is plugged in

    static BatteryInfo make(std::uint8_t status, std::uint8_t chargeState, std::uint32_t batteryValue,
                            std::uint32_t chargerInput);

private:
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    }
};

struct BoardVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

class Board {
public:
    virtual ~Board() = default;

    // EEPROM, 2048 bytes, 0xFF where never written. A write reaches the
    // backing store before the call returns. False (and 0xFF for a read)
    // outside 0..2047.
    virtual bool readEepromByte(std::uint32_t address, std::uint8_t& byte) = 0;
    virtual bool writeEepromByte(std::uint32_t address, std::uint8_t byte) = 0;
    // A run of bytes in one hold of the EEPROM's lock, so that another
    // thread never sees it half-written. False, and nothing done, when the
    // run does not fit in the EEPROM.
    virtual bool readEeprom(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual bool writeEeprom(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) = 0;

    // Battery and charger.
    virtual BatteryInfo batteryInfo() = 0;
    virtual void enableCharger(bool on) = 0;
    virtual bool chargerEnabled() const = 0;

    // Switches the instrument off: recorded; the simulated board ends this process.
    virtual void shutDownDevice() = 0;
    // Resets the board: recorded; the simulated board ends this process.
    virtual void resetSoftware() = 0;
    virtual std::uint32_t shutDownRequests() const = 0;
    virtual std::uint32_t resetRequests() const = 0;

    // The analog module's supply. Callers wait 10 ms after an off before the next on.
    virtual void setAnalogModulePower(bool on) = 0;
    virtual bool analogModulePowered() const = 0;
    // Called (on the caller's thread) after every power switch; the simulated
    // module listens here. One listener; an empty function removes it.
    virtual void setAnalogModulePowerListener(std::function<void(bool on)> listener) = 0;

    // Display backlight: 60, 120 or 240 (other values are kept as given).
    virtual void setBacklightLevel(std::uint32_t level) = 0;
    virtual std::uint32_t backlightLevel() const = 0;

    // Keypad state, one bit per key (bits 0..9). The window feeds key
    // presses in with setKeyDown.
    virtual std::uint32_t readKeys() const = 0;
    virtual void setKeyDown(std::uint32_t key, bool down) = 0;

    // Two readings of an analog channel (the instrument uses 8..15); false
    // and zeros for a channel the board does not have.
    virtual bool analogValue(std::uint32_t channel, std::int32_t& first, std::int32_t& second) = 0;

    // General-purpose pins, gpio = port * 32 + pin; levels 0 or 1.
    virtual int gpioLevel(std::uint32_t gpio) = 0;
    virtual void setGpioLevel(std::uint32_t gpio, bool level) = 0;

    virtual BoardVersion bspVersion() const = 0;
    virtual std::uint8_t hardwareVersion() const = 0;
};

// The board in use: the innermost installed one (a test's FakeBoard), else
// the process's own board, made on first use.
Board& board();

// Replaces the process's own board (the program does this once at start,
// before any thread uses the board).
void setProcessBoard(std::unique_ptr<Board> board);

// Installs a board for the life of the object, over the process's own one.
// Installations nest; each must end before the one it covers.
class BoardInstallation {
public:
    explicit BoardInstallation(Board& board);
    ~BoardInstallation();
    BoardInstallation(const BoardInstallation&) = delete;
    BoardInstallation& operator=(const BoardInstallation&) = delete;

private:
    Board* m_previous;
};

// The process's default board; the simulator provides it (sim/SimBoard.cpp).
std::unique_ptr<Board> makeDefaultBoard();

}  // namespace platform
