#pragma once
// Writes the firmware image in "\windows\AMA<version>.bin" into the analog
// module through its boot loader, when the module runs another version or
// reports that it runs its boot loader. Runs on the Brain thread and talks to
// the module only through the manager's pass-through path, one command at a
// time: each reply comes back to onResponse.
//
// The dialogue: version check, switch to the boot loader, boot-loader check,
// blank check (and erase), start address, the data blocks (512 bytes each,
// empty blocks skipped, the address set again after a gap), restart, and the
// version check of the new firmware.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AmManager;

class AM_Upgrade {
public:
    // One command of the dialogue and what its reply must contain.
    struct Step {
        std::string command;   // sent as "$" + command, nothing appended
        std::string expected;
        std::string reply;     // the last reply received for this step
        std::uint16_t tries = 0;  // replies not beginning with "*" so far
        std::uint32_t sent = 0;   // 1 while its reply is awaited
    };

    struct BlockWriter {
        std::uint32_t index = 0;
        std::uint32_t address = firstAddress;  // module address of the next block built
        std::string command;
        bool done = false;
        bool skipped = false;  // empty blocks were passed since the address was last set
    };

    static constexpr std::uint32_t imageSize = 221184;  // 432 blocks
    static constexpr std::uint32_t blockSize = 512;
    static constexpr std::uint32_t blockCount = imageSize / blockSize;
    static constexpr std::uint32_t firstAddress = 0xA000;
    // The boot loader's arguments: the kilobytes to erase and the restart kind.
    static constexpr const char* eraseArgument = "216";
    static constexpr const char* restartArgument = "1";

    enum State : std::uint32_t {
        versionCheck = 0,
        switchToBootLoader = 1,
        bootLoaderCheck = 2,
        blankCheck = 3,
        erase = 4,
        startAddress = 5,
        dataBlocks = 6,
        restart = 7,
        finalVersionCheck = 8,
        aborted = 9,
    };

    AM_Upgrade() = default;
    AM_Upgrade(const AM_Upgrade&) = delete;
    AM_Upgrade& operator=(const AM_Upgrade&) = delete;

    void Init(AmManager* owner);
    // True when no upgrade is to start: no image of the right size, or one of
    // the module's own version, while the module runs its application.
    bool skipUpgrade();
    // Starts the dialogue; false when it could not start (the image could not
    // be read), after the owner was told to go on without it.
    bool startProgram();
    // Every pass-through reply while the upgrade is in progress.
    void onResponse(const std::string& reply);

    std::uint32_t state() const { return m_state; }
    // The last attempt wrote the whole image and the module did not start it.
    bool imageRejected() const { return m_imageRejected; }
    const std::wstring& imagePath() const { return m_imagePath; }
    // The waits between steps block the Brain thread; tests shorten them.
    void setWait(std::function<void(std::uint32_t ms)> wait) { m_wait = std::move(wait); }

    // The command of data block index (0 to 431) of an image of imageSize
    // bytes: "WY", the block's halfwords high byte first, their 16-bit sum
    // high byte first, "\n". False (command untouched) for a block of 0xFF only.
    static bool buildBlock(const std::vector<std::uint8_t>& image, std::uint32_t index, std::string& command);

private:
    enum class Run { sent, match, mismatch };

    // -2 no image, -3 wrong size, -1 the module's own version, 1 another version.
    int findImage(std::int32_t moduleVersion);
    // 1, or -4 (cannot open), -5 (short), -6 (failed otherwise).
    int loadImage();

    void setStep(const Step& step);
    void sendStep();
    Run runStep();
    void step();
    void abort(const wchar_t* why);
    // The next block that is not empty into the writer; done when none is left.
    void nextBlock();
    // The block in the writer, after its address command when blocks were skipped.
    void writeBlock(bool pause);
    void wait(std::uint32_t ms);

    AmManager* m_owner = nullptr;
    std::uint32_t m_state = versionCheck;
    std::wstring m_imagePath;
    std::vector<std::uint8_t> m_image;
    Step m_currentStep;
    bool m_initialised = false;
    BlockWriter m_blockWriter;
    bool m_imageRejected = false;
    bool m_settingAddress = false;  // the current step is the address command of a block after a gap
    std::function<void(std::uint32_t)> m_wait;
};
