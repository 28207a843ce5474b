// lpm: the laser power meter, on the simulated analog module.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cegui/ExceptionBanner.h"
#include "brain/BrainCalculations.h"
#include "brain/WinMain.h"
#include "platform/Board.h"
#include "platform/Framebuffer.h"
#include "platform/Paths.h"
#include "platform/PcLinkOptions.h"
#include "platform/Png.h"
#include "platform/Presenter.h"
#include "platform/TextCapture.h"
#include "platform/Windowing.h"
#include "platform/Thread.h"
#include "sim/DefaultAnalogModule.h"
#include "sim/HeadProfiles.h"
#include "sim/SimBoard.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a missing value or an
// unknown argument. The text is kept by hand, so a new option needs an entry here, a branch in
// main and, if it takes a value, a place in valueOptions.
void usage(std::FILE* out) {
    std::fputs(
        "usage: lpm [--data DIR] [--headless] [--screenshot FILE.png] [--help]\n"
        "  --data DIR   data folder: EEPROM, removable disks, module state (default ./lpm-data)\n"
        "  --headless   no window, even when a display is there\n"
        "  --screenshot FILE.png    the screen as a picture when the program ends\n"
        "  --battery PERCENT        simulated battery charge at start (default 75)\n"
        "  --charger                the simulated charger is plugged in at start\n"
        "  --battery-speed PERCENT  charge gained or lost per minute (default 1)\n"
        "  --head NAME  the head on the simulated module at start, or none (--head help lists them)\n"
        "  --head NAME@SECONDS      the head is changed to this one (or none) at that second (may repeat)\n"
        "  --laser WATTS[@SECONDS]  the simulated laser's power from that second on (may repeat)\n"
        "  --beam X,Y[,SIZE][@SECONDS]  where a position head sees the beam (mm) from that second on\n"
        "                           (may repeat; without SIZE the head's own; until then it wanders)\n"
        "  --stream-rate LINES      stream lines per second of the simulated module (default 10)\n"
        "  --trace-readings         print each processed reading (\"Processed reading: ...\")\n"
        "  --trace-text             print each text drawn on the screen (\"Drawn text: ...\") and each\n"
        "                           view and overlay shown (\"Shown view: ...\", \"Shown overlay: ...\")\n"
        "  --trace-paint            print each paint once it is on the screen (\"Painted: ...\")\n"
        "  --rs232 PATH             the RS232 link on this tty (default a new pseudo-terminal)\n"
        "  --usb-port N             the USB link's TCP port on 127.0.0.1, the stream on N+1\n"
        "                           (default 4380; 0 picks free ports)\n"
        "  --calibration-overdue    the simulated instrument's and head's calibrations fell due yesterday\n"
        "  --help       this text\n",
        out);
}

// The options that take a value, which must follow them.
constexpr const char* valueOptions[] = {"--data",        "--battery",    "--battery-speed", "--head",    "--laser",
                                        "--beam",        "--stream-rate", "--screenshot",   "--rs232",   "--usb-port"};

// Only the exact spelling matches, so "--data=DIR" is not seen as an option with a value and ends
// as an unknown argument in main.
bool takesValue(const char* option) {
    for (const char* name : valueOptions)
        if (!std::strcmp(option, name)) return true;
    return false;
}

// A plain decimal number ("12", "0.5", "2.5e-3") from text up to `stop` (or
// the end); strtod alone would also take "0x10", "inf", "nan" and blanks.
bool readDecimal(const char* text, char stop, double& value, const char*& end) {
    // p walks over the text to check its form, while text keeps the start for the conversion.
    // Neither value nor end is written until the whole form has passed.
    const char* p = text;
    // Moves p past a run of digits, possibly none, and tells whether there was at least one.
    const auto digits = [&p] {
        const char* from = p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        return p != from;
    };
    // Digits may stand on either side of the point: "5", "5." and ".5" pass, "." alone does not.
    bool any = digits();
    if (*p == '.') {
        ++p;
        // digits() must stay on the left of the ||, since it also moves p. The other way round,
        // "1.5" would skip the call and stop at the 5.
        any = digits() || any;
    }
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        // An exponent needs digits of its own, so "1e" and "1e+" are refused instead of being read
        // as 1.
        if (!digits()) return false;
    }
    // With a stop of 0 the number has to fill the whole text. No leading sign is accepted anywhere
    // above, so the result is never negative.
    if (*p != 0 && *p != stop) return false;
    // strtod ends at the stop character by itself, as that can't continue a number. A huge
    // exponent such as "1e999" gives infinity here, which the callers refuse by their upper
    // limits.
    value = std::strtod(text, nullptr);
    // end is left on the stop character or on the terminating zero, which is how a caller learns
    // whether more follows.
    end = p;
    return true;
}

// Takes more than 100, because a charging speed may be higher; main puts the tighter limit on the
// charge itself.
bool readPercent(const char* text, double& value) {
    const char* end = nullptr;
    return readDecimal(text, 0, value, end) && value >= 0 && value <= 1e6;
}

// "WATTS" or "WATTS@SECONDS": a step of the simulated laser.
bool readLaserStep(const char* text) {
    const char* end = nullptr;
    double watts = 0;
    // Written as a negated "less than", so that anything not surely below the limit is refused,
    // infinity included.
    if (!readDecimal(text, '@', watts, end) || !(watts < 1e6)) return false;
    double seconds = 0;
    // Without an '@' the step holds from second 0. "0.005@10" leaves end on the '@', and the
    // second call then reads "10" up to the end of the text.
    if (*end == '@' && (!readDecimal(end + 1, 0, seconds, end) || !(seconds < 1e7))) return false;
    // Reached only when both numbers are good, so a bad step schedules nothing.
    sim::scheduleLaserPower(seconds, watts);
    return true;
}

// "X,Y", "X,Y,SIZE", either with "@SECONDS": a step of the simulated beam.
// Positions may be negative; a size may not.
bool readBeamStep(const char* text) {
    const std::string step = text;
    const std::size_t at = step.find('@');
    std::vector<double> values;
    std::size_t from = 0;
    // Without an '@', at is npos and substr takes the whole text.
    const std::string place = step.substr(0, at);
    // The <= lets one more round run after a trailing comma. "1,2," then yields an empty last
    // field, which readDecimal refuses; with < it would pass as "1,2".
    while (from <= place.size()) {
        // The last field has no comma after it, so its end is the end of the text. For "-1.5,2"
        // the fields are 0 to 4 and 5 to 6, and from becomes 7, which ends the loop.
        const std::size_t comma = std::min(place.find(',', from), place.size());
        std::string field = place.substr(from, comma - from);
        // readDecimal takes no sign, so one minus is stepped over here and put back on the value
        // below. A second one, as in "--5", is still refused.
        const bool negative = !field.empty() && field[0] == '-';
        const char* end = nullptr;
        double value = 0;
        if (!readDecimal(field.c_str() + (negative ? 1 : 0), 0, value, end) || !(value < 1e6)) return false;
        values.push_back(negative ? -value : value);
        from = comma + 1;
    }
    // The count is checked before values[2] is read and before values[0] and values[1] are used
    // below.
    if (values.size() < 2 || values.size() > 3 || (values.size() == 3 && values[2] < 0)) return false;
    double seconds = 0;
    const char* end = nullptr;
    if (at != std::string::npos && (!readDecimal(step.c_str() + at + 1, 0, seconds, end) || !(seconds < 1e7)))
        return false;
    // A missing size is passed on as nullopt and not as 0, because 0 is a size that can be asked
    // for.
    sim::scheduleBeam(seconds, values[0], values[1],
                      values.size() == 3 ? std::optional<double>(values[2]) : std::nullopt);
    return true;
}

// Digits only, at most `largest`: strtoul would take "-1" as the largest
// number there is.
bool readCount(const char* text, unsigned long largest, std::uint32_t& count) {
    // Also refuses an empty text and leading blanks, which strtoul would skip.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    // strtoul sets errno only when the number is too large and never clears it, so an old ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno == ERANGE || *end != 0 || value > largest) return false;
    // Nothing is lost in the cast as long as largest fits 32 bits; the callers pass 100000 and
    // 65535.
    count = static_cast<std::uint32_t>(value);
    return true;
}

// The data folder must be a folder, or not exist yet; "" would be the
// current folder under another name.
bool chooseDataFolder(const char* text) {
    if (*text == 0) {
        std::fputs("lpm: the data folder must be named (--data DIR)\n", stderr);
        return false;
    }
    std::error_code ec;
    // The error_code form does not throw. A path that isn't there, or whose status can't be found
    // out, counts as not existing and passes; a link to a folder counts as a folder.
    const auto status = std::filesystem::status(text, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        std::fprintf(stderr, "lpm: the data folder '%s' is not a folder\n", text);
        return false;
    }
    platform::setDataFolder(text);
    return true;
}

// Returns the exit code for bad arguments, so that main can report and leave in one statement.
int badPercentage(const char* text) {
    std::fprintf(stderr, "lpm: bad percentage '%s'\n", text);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sim::BatteryOptions battery;
    platform::PcLinkOptions pcLink;
    bool headless = false;
    std::string screenshot;
    // Arguments take effect from left to right. The data folder, heads, laser, beam and traces are
    // set at once, while the battery and link options are gathered in locals and handed over after
    // the loop. Any bad argument returns before the board is made.
    for (int i = 1; i < argc; ++i) {
        // Checked before the chain, so that an option at the very end gets this message and not
        // "unknown argument". The word after such an option is taken as its value even if it
        // starts with "--".
        if (takesValue(argv[i]) && i + 1 == argc) {
            std::fprintf(stderr, "lpm: %s needs a value\n", argv[i]);
            usage(stderr);
            return 2;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            if (!chooseDataFolder(argv[++i])) return 2;
        } else if (!std::strcmp(argv[i], "--battery") && i + 1 < argc) {
            if (!readPercent(argv[++i], battery.charge) || battery.charge > 100) return badPercentage(argv[i]);
            // The charge is a percentage only up to here and a fraction from now on: "75" becomes
            // 0.75.
            battery.charge /= 100;
        } else if (!std::strcmp(argv[i], "--battery-speed") && i + 1 < argc) {
            if (!readPercent(argv[++i], battery.percentPerMinute)) return badPercentage(argv[i]);
        } else if (!std::strcmp(argv[i], "--head") && i + 1 < argc) {
            const std::string step = argv[++i];
            const std::size_t at = step.find('@');
            if (at != std::string::npos) {
                double seconds = 0;
                const char* end = nullptr;
                // The time is read first, so scheduleHead is not called for a step whose seconds
                // are bad.
                if (!readDecimal(step.c_str() + at + 1, 0, seconds, end) || !(seconds < 1e7) ||
                    !sim::scheduleHead(seconds, step.substr(0, at))) {
                    std::fprintf(stderr, "lpm: bad head step '%s' (NAME@SECONDS; --head help lists the names)\n",
                                 step.c_str());
                    return 2;
                }
                // A timed step leaves the head at the start as it was; only a name without '@'
                // goes on to chooseStartHead.
                continue;
            }
            const std::string& head = step;
            if (!sim::chooseStartHead(head)) {
                // "help" takes the same way as an unknown name and gets the same list, but on
                // stdout and with exit code 0 instead of 2.
                std::FILE* out = head == "help" ? stdout : stderr;
                if (out == stderr) std::fprintf(stderr, "lpm: unknown head '%s'\n", head.c_str());
                std::fputs("heads:", out);
                for (const auto& profile : sim::headProfiles()) std::fprintf(out, " %s", profile.name.c_str());
                std::fputs(" none\n", out);
                return out == stdout ? 0 : 2;
            }
        } else if (!std::strcmp(argv[i], "--laser") && i + 1 < argc) {
            if (!readLaserStep(argv[++i])) {
                std::fprintf(stderr, "lpm: bad laser step '%s' (WATTS or WATTS@SECONDS)\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--beam") && i + 1 < argc) {
            if (!readBeamStep(argv[++i])) {
                std::fprintf(stderr, "lpm: bad beam step '%s' (X,Y[,SIZE][@SECONDS] in mm)\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--stream-rate") && i + 1 < argc) {
            std::uint32_t rate = 0;
            // readCount alone would let 0 through; a rate that chooseStreamRate turns down gets
            // the same message.
            if (!readCount(argv[++i], 100'000, rate) || !sim::chooseStreamRate(rate)) {
                std::fprintf(stderr, "lpm: bad stream rate '%s' (1 to 100000 lines a second)\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--trace-readings")) {
            BrainCalculations::traceReadings(true);
        } else if (!std::strcmp(argv[i], "--trace-text")) {
            platform::TextCapture::setTrace(true);
        } else if (!std::strcmp(argv[i], "--trace-paint")) {
            platform::tracePaints(true);
        } else if (!std::strcmp(argv[i], "--rs232") && i + 1 < argc) {
            pcLink.rs232Path = argv[++i];
        } else if (!std::strcmp(argv[i], "--usb-port") && i + 1 < argc) {
            if (!readCount(argv[++i], 65535, pcLink.usbPort)) {
                std::fprintf(stderr, "lpm: bad USB port '%s' (0 to 65535)\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--calibration-overdue")) {
            sim::chooseCalibrationOverdue(true);
        } else if (!std::strcmp(argv[i], "--charger")) {
            battery.chargerConnected = true;
        } else if (!std::strcmp(argv[i], "--headless")) {
            headless = true;
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "lpm: unknown argument '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    platform::setPcLinkOptions(pcLink);
    platform::setPcLinkAnnouncedOnStdout(true);
    // The board must be in place before the presenter below, whose backlight function asks
    // platform::board() at each call.
    platform::setProcessBoard(std::make_unique<sim::SimBoard>(battery));
    platform::installShutdownSignals();
    cegui::installExceptionBanner();
    int result;
    {
        // The block ends the presenter's life as soon as WinMain returns, before the screenshot is
        // taken and while the board is still there.
        platform::Presenter presenter({headless, 2, [] { return platform::board().backlightLevel(); }});
        result = core::WinMain();
    }
    // An empty name means no picture was asked for. The picture is written whatever WinMain
    // returned.
    if (!screenshot.empty()) {
        std::string error;
        if (!platform::writePng(screenshot, platform::screenSnapshot(), platform::SCREEN_WIDTH,
                                platform::SCREEN_HEIGHT, &error)) {
            std::fprintf(stderr, "lpm: cannot write the screenshot '%s': %s\n", screenshot.c_str(), error.c_str());
            // A failed screenshot turns success into 1 but doesn't hide an error code that WinMain
            // gave.
            if (result == 0) result = 1;
        }
    }
    return result;
}
