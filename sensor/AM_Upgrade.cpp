/*
 * Writes a firmware image to the analog module through a dialogue of commands and replies.
 * startProgram() finds and loads the image and sends the first command; after that each reply
 * enters through onResponse(), which repeats an unacknowledged command or lets step() act on the
 * current state. The normal path checks the version, enters the boot loader, erases if needed,
 * sends the data blocks, restarts the module and checks the version again. A filled m_image marks
 * a dialogue under way, so it is cleared at every end, and the owner is told of success or
 * failure.
 */
#include "sensor/AM_Upgrade.h"

#include <cstdio>
#include <cwchar>
#include <exception>

#include "core/Failure.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Wait.h"
#include "sensor/AmManager.h"

namespace {

AM_Upgrade::Step makeStep(std::string command, std::string expected) {
    AM_Upgrade::Step step;
    step.command = std::move(command);
    step.expected = std::move(expected);
    return step;
}

// S1 and S3 send the same command and differ in the answer they want: "SA" from the running
// application, "DA" from the boot loader.
const AM_Upgrade::Step S1 = makeStep("VE", "SA");
const AM_Upgrade::Step S2 = makeStep("DL", "*");
const AM_Upgrade::Step S3 = makeStep("VE", "DA");
const AM_Upgrade::Step S4 = makeStep("BC", "OK");
const AM_Upgrade::Step S5 = makeStep(std::string("ES ") + AM_Upgrade::eraseArgument, "*");
const AM_Upgrade::Step S6 = makeStep("FA A000 A000", "A000");
// Has no command of its own; its expected "*" is borrowed for the data blocks, whose commands are
// built one by one.
const AM_Upgrade::Step S7 = makeStep("", "*");
const AM_Upgrade::Step S8 = makeStep(std::string("RS ") + AM_Upgrade::restartArgument, "*");

// Counts replies without "*" to one step: the first and second cause a repeat, the third aborts
// the upgrade.
constexpr std::uint16_t maxTries = 3;
constexpr std::uint32_t eraseWaitMs = 2000;
constexpr std::uint32_t restartWaitMs = 500;
constexpr std::uint32_t blockWaitMs = 5;

// Upper case without prefix or leading zeros, the form used in the address commands: 40960 gives
// "A000".
std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

}  // namespace

// The owner is kept as a plain pointer and used without a check, so it must be valid and stay
// alive as long as upgrades can run.
void AM_Upgrade::Init(AmManager* owner) {
    m_owner = owner;
    m_initialised = true;
}

// ---- The image ------------------------------------------------------------------

int AM_Upgrade::findImage(std::int32_t moduleVersion) {
    // Several images: the first by name, so the pick does not depend on the
    // folder's order.
    for (const platform::FoundFile& file : platform::findFiles(L"\\windows", L"AMA*.bin")) {
        if (file.directory) continue;
        // Negative results mean no upgrade: -3 for a wrong size, -1 for the version the module
        // already has, -2 for no file. The first file found decides, so a wrong size ends the
        // search even if other images follow.
        if (file.size != imageSize) return -3;
        m_imagePath = L"\\windows\\" + file.name;
        // The version is the three characters after "AMA": "AMA123.bin" gives 123. Any difference
        // from the module's version counts as an upgrade, a lower number too.
        const std::wstring digits = file.name.substr(3, 3);
        const long version = std::wcstol(digits.c_str(), nullptr, 10);
        return version == moduleVersion ? -1 : 1;
    }
    return -2;
}

int AM_Upgrade::loadImage() {
    try {
        platform::File file;
        if (!file.open(m_imagePath, platform::File::Mode::Read)) return -4;
        m_image.assign(imageSize, 0);
        std::size_t got = 0;
        // A read may deliver less than was asked for, so reading goes on until the image is full;
        // zero or a negative count ends it early.
        while (got < imageSize) {
            const long long n = file.read(m_image.data() + got, imageSize - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < imageSize) {
            // A partial image must not stay behind, because onResponse() takes a filled m_image as
            // a sign that the dialogue is running.
            m_image.clear();
            return -5;
        }
        return 1;
    } catch (const std::exception&) {
        m_image.clear();
        return -6;
    }
}

bool AM_Upgrade::skipUpgrade() {
    // Comes before the boot loader test because it also sets m_imagePath, which loadImage() needs
    // in either case.
    const int found = findImage(m_owner->m_moduleVersion);
    // A module in its boot loader is upgraded even if the image has the version it reports.
    if (m_owner->m_bootLoader) return false;
    if (found < 0) {
        platform::debugPrint(L"FU Not Started, %d\r\n", found);
        return true;
    }
    return false;
}

bool AM_Upgrade::startProgram() {
    if (!m_initialised) {
        REPORT_MESSAGE("AM_Upgrade::startProgram without \"Init\"");
        return false;
    }
    // A path kept from an earlier attempt goes straight to loading, without a new search or
    // version comparison.
    if (m_imagePath.empty() && skipUpgrade()) {
        m_owner->upgradeNotStarted();
        return false;
    }
    const int loaded = loadImage();
    if (loaded < 0) {
        platform::debugPrint(L"AM updated is Started, %d\r\n", loaded);
        m_owner->upgradeNotStarted();
        return false;
    }
    m_blockWriter = BlockWriter{};
    m_settingAddress = false;
    m_imageRejected = false;
    setStep(S1);
    // Set before the command goes out, so that the reply is judged in the right state.
    m_state = versionCheck;
    runStep();
    return true;
}

// ---- Blocks -----------------------------------------------------------------------

bool AM_Upgrade::buildBlock(const std::vector<std::uint8_t>& image, std::uint32_t index, std::string& command) {
    const std::size_t offset = static_cast<std::size_t>(index) * blockSize;
    // False covers two cases: a block outside the image and, below, a block of nothing but 0xFF,
    // the value erased flash reads as. nextBlock() skips both alike.
    if (index >= blockCount || image.size() < offset + blockSize) return false;
    const std::uint8_t* b = image.data() + offset;
    bool empty = true;
    for (std::uint32_t i = 0; i < blockSize && empty; ++i) empty = b[i] == 0xFF;
    if (empty) return false;
    command.clear();
    command.reserve(2 + blockSize + 2 + 1);
    command += "WY";
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < blockSize; i += 2) {
        // Bytes go out in swapped pairs, so blockSize must be even. The pair 0x34, 0x12 is sent as
        // 0x12, 0x34 and adds 0x1234 to the sum.
        command += static_cast<char>(b[i + 1]);
        command += static_cast<char>(b[i]);
        sum += b[i] + 256u * b[i + 1];
    }
    // The low 16 bits of the sum follow, high byte first: a sum of 0x12345 is sent as 0x23, 0x45.
    command += static_cast<char>((sum >> 8) & 0xFF);
    command += static_cast<char>(sum & 0xFF);
    command += '\n';
    return true;
}

void AM_Upgrade::nextBlock() {
    BlockWriter& w = m_blockWriter;
    while (w.index < blockCount) {
        const bool built = buildBlock(m_image, w.index, w.command);
        // Index and address move on for skipped blocks too and end up one past the block just
        // built, which is why writeBlock() subtracts blockSize.
        w.address += blockSize;
        ++w.index;
        if (built) return;
        w.skipped = true;
    }
    w.done = true;
}

void AM_Upgrade::writeBlock(bool pause) {
    BlockWriter& w = m_blockWriter;
    if (w.skipped) {
        // The module's write address follows the blocks it was sent: after a
        // gap it must be told where this block goes.
        const std::string address = hex(w.address - blockSize);
        // The block itself stays in w.command and is sent once the module confirms the address.
        // For a block at 0xA400 this sends "FA A400 A400" and expects "A400".
        setStep(makeStep("FA " + address + " " + address, address));
        m_settingAddress = true;
        w.skipped = false;
    } else {
        setStep(makeStep(w.command, S7.expected));
    }
    if (pause) wait(blockWaitMs);
    runStep();
}

// ---- Steps --------------------------------------------------------------------------

void AM_Upgrade::setStep(const Step& step) {
    // The counters start afresh here, so every new step has its full number of tries and is sent
    // by the next runStep().
    m_currentStep = step;
    m_currentStep.reply.clear();
    m_currentStep.tries = 0;
    m_currentStep.sent = 0;
}

void AM_Upgrade::sendStep() {
    if (m_currentStep.command.empty()) return;
    m_owner->SendPcMessageToAnalogModule("$" + m_currentStep.command, AmManager::upgraderOrigin);
}

// Called twice for each step: the first call sends the command and returns sent, the second
// compares the reply. The expected text may stand anywhere in the reply, so "*SA" matches "SA".
AM_Upgrade::Run AM_Upgrade::runStep() {
    Step& s = m_currentStep;
    if (s.sent == 0 && !s.command.empty()) {
        s.sent = 1;
        sendStep();
        return Run::sent;
    }
    if (s.sent == 1) return s.reply.find(s.expected) != std::string::npos ? Run::match : Run::mismatch;
    return Run::mismatch;
}

void AM_Upgrade::onResponse(const std::string& reply) {
    if (m_image.empty()) {
        // The dialogue ended (done or given up); a late reply changes nothing.
        platform::debugPrint(L"FU: reply after the end: %hs\r\n", reply);
        return;
    }
    m_currentStep.reply = reply;
    if (!reply.empty() && reply.front() == '*') {
        step();
        return;
    }
    ++m_currentStep.tries;
    if (m_currentStep.tries < maxTries) {
        m_currentStep.sent = 0;
        sendStep();
        return;
    }
    platform::debugPrint(L"FU: no acknowledgement in state %u\r\n", m_state);
    m_state = aborted;
    step();
}

// Enters step() again in the aborted state, which clears the image and tells the owner. Callers
// inside step() must return straight after it.
void AM_Upgrade::abort(const wchar_t* why) {
    platform::debugPrint(L"FU aborted in state %u: %s\r\n", m_state, std::wstring(why));
    m_state = aborted;
    step();
}

// Without m_wait the calling thread sleeps, so no reply is handled during a pause.
void AM_Upgrade::wait(std::uint32_t ms) {
    if (m_wait)
        m_wait(ms);
    else
        platform::sleepMs(ms);
}

// Each state acts on the reply to its step. A step repeated after a reply
// without "*" is sent once more when the next acknowledged reply arrives, and
// that repetition's reply is the one judged, so that replies and steps stay
// paired.
void AM_Upgrade::step() {
    auto moveTo = [this](const Step& next, State state) {
        setStep(next);
        m_state = state;
        runStep();
    };
    switch (m_state) {
    case versionCheck: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::match) return moveTo(S2, switchToBootLoader);
        // Already in the boot loader.
        if (m_currentStep.reply.find("DA") != std::string::npos) return moveTo(S3, bootLoaderCheck);
        return abort(L"the module runs neither its application nor its boot loader");
    }
    case switchToBootLoader:
    case bootLoaderCheck: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::mismatch) return abort(L"unexpected reply");
        // Both states judge their reply alike and differ in what follows: the switch command leads
        // to the version query that must answer "DA", and that answer leads to the blank check.
        if (m_state == switchToBootLoader) return moveTo(S3, bootLoaderCheck);
        return moveTo(S4, blankCheck);
    }
    case blankCheck: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::match) return moveTo(S6, startAddress);  // blank: nothing to erase
        return moveTo(S5, erase);
    }
    case erase: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::mismatch) return abort(L"the erase was refused");
        wait(eraseWaitMs);
        return moveTo(S6, startAddress);
    }
    case startAddress: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::mismatch) return abort(L"the start address was refused");
        m_blockWriter = BlockWriter{};
        m_state = dataBlocks;
        nextBlock();
        // An image with no block to send goes directly to the restart.
        if (m_blockWriter.done) {
            m_blockWriter = BlockWriter{};
            return moveTo(S8, restart);
        }
        return writeBlock(false);
    }
    case dataBlocks: {
        // This reply belongs to the address command. nextBlock() must not run yet, as it would
        // overwrite the block still waiting in w.command.
        if (m_settingAddress) {
            const Run r = runStep();
            if (r == Run::sent) return;
            if (r == Run::mismatch) return abort(L"a block address was refused");
            m_settingAddress = false;
            setStep(makeStep(m_blockWriter.command, S7.expected));
            runStep();
            return;
        }
        // A block's reply is not compared again: the "*" that brought it through onResponse() is
        // its acknowledgement, so the next block follows at once.
        nextBlock();
        if (m_blockWriter.done) {
            m_blockWriter = BlockWriter{};
            return moveTo(S8, restart);
        }
        return writeBlock(true);
    }
    case restart:
        // With the second wait below, the version query goes out 1000 ms after the restart command
        // was acknowledged.
        wait(restartWaitMs);
        setStep(S1);
        wait(restartWaitMs);
        m_state = finalVersionCheck;
        runStep();
        return;
    case finalVersionCheck: {
        const Run r = runStep();
        if (r == Run::sent) return;
        if (r == Run::mismatch) {
            // The whole image went in and the module refused it: writing it
            // again would end the same way.
            m_imageRejected = true;
            return abort(L"the module did not start the new firmware");
        }
        // Cleared before the owner is told, so that a late reply is ignored.
        m_image.clear();
        platform::debugPrint(L"FU completed: %s\r\n", m_imagePath);
        m_owner->upgradeSucceeded();
        return;
    }
    case aborted:
    default:
        m_state = aborted;
        // Must come before upgradeFailed(): if the owner started a new attempt from that call,
        // clearing afterwards would throw away the newly loaded image.
        m_image.clear();
        m_owner->upgradeFailed();
        return;
    }
}
