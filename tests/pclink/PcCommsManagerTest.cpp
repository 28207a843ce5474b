/*
 * Drives the manager with command lines and checks what comes out: the messages posted for the PC,
 * the calls the fake Brain recorded and the state of the fake board. send returns the posted
 * messages with port and request id in front, so "1/7 *" answers request 7 on USB, while answerTo
 * returns the bare reply. takeCalls empties the record as it reads it, so calling it after a
 * set-up step keeps those calls out of the next check. Within a test, stream mode, PC-control mode
 * and the keypad freeze carry over from line to line, so the order of the lines matters.
 */
#include <gtest/gtest.h>

#include "ManagerHarness.h"
#include "core/CTimeStamp.h"
#include "core/ConfigurationManager.h"
#include "core/HeadType.h"
#include "core/StringUtil.h"
#include "platform/Framebuffer.h"
#include "platform/Debug.h"
#include "platform/LocalTime.h"
#include "platform/ProcessEnd.h"
#include "platform/Tick.h"
#include "platform/Windowing.h"

using pclinktest::ManagerHarness;
using pclinktest::rs232;
using pclinktest::usb;
using Strings = std::vector<std::string>;

namespace {
int countOf(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}
}  // namespace

TEST_F(ManagerHarness, AnyMessageEndsStreamModeOnceBeforeItIsHandled) {
    // The mode change is posted ahead of the reply, and the transport drops stream text until it
    // has received that change.
    EXPECT_EQ(send("$CS2\r", rs232), (Strings{"CsModeChanged 1", "2/0 * STARTED"}));
    EXPECT_EQ(brain.takeCalls(), (Strings{"setPcStreaming(1)", "setContinuousSend(1)"}));
    EXPECT_TRUE(manager.isStreaming());
    EXPECT_EQ(manager.currentRequest(), rs232);

    manager.sendStreamData("1.0E-3\n");
    manager.sendEvent();
    EXPECT_EQ(posted(), (Strings{"Stream 1.0E-3\n", "Stream *EVENT\n"}));

    platform::DebugCapture debug;
    // This line comes over USB and still ends the stream that RS232 started: the origin of a
    // message makes no difference.
    EXPECT_EQ(send("$HP\r"), (Strings{"CsModeChanged 0", "1/7 *"}));
    EXPECT_EQ(countOf(debug.lines(), L"exitFromStreamMode"), 1);
    // Outside PC-control mode the module streams on its own again.
    EXPECT_EQ(brain.takeCalls(), (Strings{"setPcStreaming(1)", "setContinuousSend(0)"}));
    // Outside stream mode an event is dropped, not kept for the next stream.
    manager.sendEvent();
    EXPECT_EQ(posted(), Strings{});
    // The stream keeps its origin until the next start.
    EXPECT_EQ(manager.currentRequest(), rs232);

    // A link event ends it too; a restart in the stream starts it again; CS1 stops.
    send("$CS2\r");
    // A link event answers no request, so it carries the origin 0/0. It is queued by hand and
    // processMessage then handles it.
    manager.module().postToManager(std::make_unique<FromPcCommsModule::UsbDetach>(), PcRequestOrigin{0, 0});
    manager.processMessage();
    EXPECT_EQ(posted(), (Strings{"CsModeChanged 0"}));
    EXPECT_FALSE(manager.isStreaming());
    send("$CS2\r");
    // The running stream is ended before the command is looked at, even when that command starts a
    // stream, hence the 0 followed by the 1.
    EXPECT_EQ(send("$CS2\r"), (Strings{"CsModeChanged 0", "CsModeChanged 1", "1/7 * STARTED"}));
    EXPECT_EQ(send("$CS1\r"), (Strings{"CsModeChanged 0", "1/7 * STOPPED"}));
    EXPECT_EQ(send("$CS\r"), (Strings{"1/7 *"}));

    // In PC-control mode leaving the stream switches the module's streaming off.
    send("$KF3\r");
    send("$CS2\r");
    // Drops the calls made by KF3 and CS2, so that the check below sees only those made on leaving
    // the stream.
    brain.takeCalls();
    send("$HP\r");
    EXPECT_EQ(brain.takeCalls(), (Strings{"setPcStreaming(0)", "setContinuousSend(0)"}));
}

TEST_F(ManagerHarness, WordsOutsideTheTableByMode) {
    // Module words are forwarded as they came, case and all.
    EXPECT_EQ(send("$ar 3\r", rs232), Strings{});
    EXPECT_EQ(send("$AR\r"), Strings{});
    // The CR arrives at the module as a LF, and the origin travels along so that the module's
    // answer can be returned to whoever asked.
    EXPECT_EQ(brain.takeCalls(), (Strings{"sendToAnalogModule($ar 3\n, 2/0)", "sendToAnalogModule($AR\n, 1/7)"}));

    // Local words are matched without regard to case, and the reply is posted before the request
    // to reconnect.
    EXPECT_EQ(answersTo("$reusb\r"), (Strings{"*", "ReconnectUSB"}));
    // The whole word has to match; a known word with a letter added is an unknown one.
    EXPECT_EQ(answerTo("$REUSBX\r"), "?NOT RECOGNIZED");
    EXPECT_EQ(answerTo("$VEX\r"), "?NOT RECOGNIZED");
    EXPECT_EQ(send("$NORES\r"), Strings{});
    EXPECT_EQ(answerTo("$rsprn\r", rs232), "*RS232 test\r\n");
    // Asked over USB, the test text goes to the asker and to RS232 as well. Asked over RS232, as
    // above, it is sent once.
    EXPECT_EQ(send("$RSPRN\r"), (Strings{"1/7 *RS232 test\r\n", "2/0 *RS232 test\r\n"}));
    // rfind with position 0 tests for a prefix, which leaves the address after it open.
    EXPECT_EQ(answerTo("$AVMEM\r").rfind("*AvMemStart=0x", 0), 0u);
    EXPECT_EQ(brain.takeCalls(), Strings{});

    // In PC-control mode every unknown word goes to the module, the local ones too.
    send("$KF3\r");
    brain.takeCalls();
    EXPECT_EQ(send("$reusb\r"), Strings{});
    EXPECT_EQ(send("$VEX 1\r"), Strings{});
    EXPECT_EQ(send("$NORES\r"), Strings{});
    EXPECT_EQ(brain.takeCalls(), (Strings{"sendToAnalogModule($reusb\n, 1/7)", "sendToAnalogModule($VEX 1\n, 1/7)",
                                          "sendToAnalogModule($NORES\n, 1/7)"}));

    // AZ passes its text raw; the module's answers come back to their own origin.
    send("$AZ $HI\r\n");
    // Everything behind the word AZ is passed on, the leading blank and the CR LF included,
    // whereas other forwarded lines have their CR turned into a LF.
    EXPECT_EQ(brain.takeCalls(), (Strings{"sendToAnalogModule( $HI\r\n, 1/7)"}));
    // The id 41 differs from the 7 of the lines sent here: the reply goes to the origin handed in,
    // not to the latest request. The LF at its end is taken off.
    manager.sendPassThroughResponse("*HI 1\n", PcRequestOrigin{CommDirectUsb, 41});
    manager.sendPassThroughFailure(rs232);
    EXPECT_EQ(posted(), (Strings{"1/41 *HI 1", "2/0 ?ANALOG MODULE ERROR"}));
}

TEST_F(ManagerHarness, ModuleWordsBeyondWhatWaitsForTheModuleAreRefusedAtOnce) {
    // Time stands still until advance is called, so no waiting word can run out while the loop
    // fills the limit.
    platform::FakeTick tick(1000);
    platform::DebugCapture debug;
    for (std::size_t i = 0; i < PcCommsManager::maxForwardsWaiting; ++i) EXPECT_EQ(send("$AR\r"), Strings{});
    EXPECT_EQ(answerTo("$AR\r"), "?ANALOG MODULE ERROR");
    // KF3 is handled by the manager itself, so the full waiting list does not hold it up.
    EXPECT_EQ(answerTo("$KF3\r"), "*");
    EXPECT_EQ(answerTo("$ZQ\r"), "?ANALOG MODULE ERROR");  // forwarded in PC-control mode
    // The two refused words never reached the Brain: the record holds the accepted forwards and
    // one call from KF3.
    EXPECT_EQ(brain.takeCalls().size(), PcCommsManager::maxForwardsWaiting + 1);  // and setPcControlMode
    // An answer makes room for one more; so does the time that words
    // without an answer are given.
    manager.sendPassThroughResponse("*1\n", usb);
    // Removes the module's answer from the posted messages, so the next send returns only its own.
    posted();
    EXPECT_EQ(send("$AR\r"), Strings{});
    EXPECT_EQ(answerTo("$AR\r"), "?ANALOG MODULE ERROR");
    // All waiting words were sent at the same tick, so they run out together once exactly this
    // time has passed.
    tick.advance(PcCommsManager::forwardAnswerMs);
    EXPECT_EQ(send("$AR\r"), Strings{});
    int said = 0;
    for (const auto& line : debug.lines()) said += line.find(L"the next are refused") != std::wstring::npos;
    // Three words were refused: two before the module's answer and one after it. The single word
    // accepted in between does not start a new run.
    EXPECT_EQ(said, 1);  // once for the run of refusals
}

TEST_F(ManagerHarness, ExitAnswersThenEndsTheProgramInOrder) {
    // Records the request to end the process, so the test can go on and count it. It has to exist
    // before the line is sent.
    platform::ProcessEndRecorder ends;
    EXPECT_EQ(send("$EXAPP\r"), (Strings{"1/7 *"}));
    EXPECT_EQ(ends.requests(), 1u);
}

TEST_F(ManagerHarness, KeypadFreezeAndPcControlState) {
    struct Step {
        const char* line;
        Strings calls;
    };
    // The rows run in order on one manager, and each builds on the state left by the one before. A
    // repeated KF1, KF2 or KF3 is acknowledged without a call, while KF0 calls each time. Leaving
    // PC-control mode with KF2 sets the freeze that held before it: 1 after KF1, 0 after KF0.
    const std::vector<Step> steps = {
        {"$KF1\r", {"freezeKeypad(1)"}},
        {"$KF1\r", {}},
        {"$KF3\r", {"setPcControlMode(1)"}},
        {"$KF3\r", {}},
        {"$KF2\r", {"setPcControlMode(0)", "freezeKeypad(1)"}},  // the freeze comes back
        {"$KF2\r", {}},
        {"$KF0\r", {"freezeKeypad(0)"}},
        {"$KF0\r", {"freezeKeypad(0)"}},
        {"$KF3\r", {"setPcControlMode(1)"}},
        {"$KF2\r", {"setPcControlMode(0)", "freezeKeypad(0)"}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(answerTo(step.line), "*") << step.line;
        EXPECT_EQ(brain.takeCalls(), step.calls) << step.line;
    }
    send("$KF3\r");
    send("$KF1\r");
    manager.reset();
    EXPECT_FALSE(manager.isHostMode());
    brain.takeCalls();
    EXPECT_EQ(answerTo("$KF1\r"), "*");
    // The freeze is requested anew because the reset cleared the state that made the second KF1 of
    // the table silent.
    EXPECT_EQ(brain.takeCalls(), (Strings{"freezeKeypad(1)"}));
}

TEST_F(ManagerHarness, ZeroingAnswersByState) {
    struct Row {
        std::uint32_t state;
        const char* ze;
        const char* za;
        const char* zs;
        const char* zq;
    };
    // State 9 stands for a value outside the known ones: ZQ refuses it, while ZA and ZS answer as
    // they do for state 2.
    const std::vector<Row> rows = {
        {0, "*", "*ZEROING NOT STARTED", "?ZEROING NOT STARTED", "*ZEROING NOT STARTED"},
        {1, "?ZEROING IN PROGRESS", "*ZEROING ABORTED", "?ZEROING IN PROGRESS", "*ZEROING IN PROGRESS"},
        {2, "*", "*ZEROING ABORTED", "*ZEROING ABORTED", "*ZEROING ABORTED"},
        {3, "*", "*ZEROING COMPLETED", "*UNCHANGED", "*ZEROING COMPLETED"},
        {4, "*", "*ZEROING COMPLETED", "*SAVED", "*ZEROING COMPLETED"},
        {5, "*", "*ZEROING ABORTED", "*ZEROING FAILED", "*ZEROING FAILED"},
        {9, "*", "*ZEROING ABORTED", "*ZEROING ABORTED", "?NOT RECOGNIZED STATE"},
    };
    for (const auto& r : rows) {
        const auto at = [&](const char* line) {
            // The state is set before each line because the words change it themselves; ZA, for
            // one, turns 1 into 2.
            brain.zeroState = r.state;
            return answerTo(line);
        };
        EXPECT_EQ(at("$ZE\r"), r.ze) << r.state;
        EXPECT_EQ(at("$ZA\r"), r.za) << r.state;
        EXPECT_EQ(at("$ZS\r"), r.zs) << r.state;
        EXPECT_EQ(at("$ZQ\r"), r.zq) << r.state;
    }
    // A saved zeroing is unchanged the second time; an abort takes a running one.
    brain.zeroState = 4;
    EXPECT_EQ(answerTo("$ZS\r"), "*SAVED");
    EXPECT_EQ(answerTo("$ZS\r"), "*UNCHANGED");
    brain.zeroState = 1;
    EXPECT_EQ(answerTo("$ZA\r"), "*ZEROING ABORTED");
    EXPECT_EQ(brain.zeroState, 2u);

    // In PC-control mode they are the module's words, as the instrument writes them.
    send("$KF3\r");
    brain.takeCalls();
    for (const char* line : {"$ZE\r", "$ZA\r", "$ZS\r", "$ZQ\r"}) EXPECT_EQ(send(line), Strings{}) << line;
    // These four are forwarded without a LF, unlike the words that are passed on from the received
    // line.
    EXPECT_EQ(brain.takeCalls(), (Strings{"sendToAnalogModule($ZE, 1/7)", "sendToAnalogModule($ZA, 1/7)",
                                          "sendToAnalogModule($ZS, 1/7)", "sendToAnalogModule($ZQ, 1/7)"}));
}

TEST_F(ManagerHarness, MeasuringModeWordsByHeadType) {
    struct Row {
        std::uint32_t head;
        const char* line;
        int mode;  // what reaches the Brain's measuring-mode request
    };
    constexpr std::uint32_t other = core::headUnsupported, lumen = core::headPhotodiodeLumen,
                            lux = core::headPhotodiodeLux, track = core::headThermopileBeamTrack;
    // The meaning of FP depends on the head: with "l" it requests mode 13 for lumen, 7 for lux and
    // 2 for the beam track head, and the case of the letter does not matter. FE and FB request the
    // same modes as FS 1 and FS 5, and FS 2 and FS 3 share mode 1.
    const std::vector<Row> rows = {
        {other, "$MM 4\r", 4},  {other, "$FS\r", 2},     {other, "$FS 1\r", 3}, {other, "$FS 2\r", 1},
        {other, "$FS 3\r", 1},  {other, "$FS 5\r", 5},   {other, "$FS 7\r", 7}, {other, "$FS 8\r", 8},
        {other, "$FS 9\r", 9},  {other, "$FS 10\r", 10}, {other, "$FE\r", 3},   {other, "$FB\r", 5},
        {lumen, "$FP l\r", 13}, {lumen, "$FP\r", 13},    {lux, "$FP l\r", 7},   {lux, "$FP L\r", 7},
        {lux, "$FP f\r", 8},    {lux, "$FP F\r", 8},     {lux, "$FP\r", 6},     {track, "$FP l\r", 2},
    };
    brain.mode = 6;
    for (const auto& r : rows) {
        brain.head = r.head;
        send(r.line);
        const Strings calls = brain.takeCalls();
        // Ends the test when nothing was recorded, since calls[0] would then read past the end.
        ASSERT_FALSE(calls.empty()) << r.line;
        EXPECT_EQ(calls[0], "reportMeasuringMode(" + std::to_string(r.mode) + ")") << r.line;
    }
    // A query and the set-up request answer with a number; a mode is the module's to answer.
    brain.mode = 2;
    EXPECT_EQ(answerTo("$MM\r"), "*2");
    brain.onMeasurementScreen = false;
    EXPECT_EQ(answerTo("$MM 0\r"), "*1");
    EXPECT_EQ(answerTo("$MM 1\r"), "*1");
    EXPECT_EQ(send("$MM 3\r"), Strings{});

    // In PC-control mode the words go to the module; BQ always does.
    send("$BQ 2\r");
    send("$KF3\r");
    brain.takeCalls();
    for (const char* line : {"$MM 3\r", "$BQ\r", "$FS 9\r", "$FP\r", "$FP l\r", "$FE\r", "$FB\r"}) send(line);
    // The line is rebuilt from the parsed command, so a missing number appears as its default:
    // "$BQ\r" goes out as "$BQ 0\n". FP without a letter stays bare.
    EXPECT_EQ(brain.takeCalls(),
              (Strings{"sendToAnalogModule($MM 3\n, 1/7)", "sendToAnalogModule($BQ 0\n, 1/7)",
                       "sendToAnalogModule($FS 9\n, 1/7)", "sendToAnalogModule($FP\n, 1/7)",
                       "sendToAnalogModule($FP l\n, 1/7)", "sendToAnalogModule($FE\n, 1/7)",
                       "sendToAnalogModule($FB\n, 1/7)"}));
}

TEST_F(ManagerHarness, EepromWordsBoundsAndByteOrder) {
    // WK 0010 2 0001 ABCD: bytes 0x20.. low byte first; the checksum is 0x10 + 2 + 1 + 0xABCD.
    EXPECT_EQ(answerTo("$WK 0010 2 0001 ABCD ABE0\r"), "*");
    std::uint8_t bytes[4];
    // EEPROM commands count in 16-bit words and the board in bytes, so word 0x10 is found at byte
    // 0x20.
    ASSERT_TRUE(board.readEeprom(0x20, bytes, 4));
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0x01, 0x00, 0xCD, 0xAB}));
    EXPECT_EQ(answerTo("$RK 10 2\r"), "*0010 2 0001 ABCD");
    // Words 0 to 7 lie below the ones just written and still read as FFFF.
    EXPECT_EQ(answerTo("$RK 0 8\r"), "*0000 8 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF");

    // The last word address that holds two words, and the first that does not.
    EXPECT_EQ(answerTo("$WK 03FE 2 1 2 0403\r"), "*");
    // 0x3FE + 2 reaches the end at word 0x400, and 0x3FF + 2 goes one past it. The checksum 0x3FF
    // + 2 + 1 + 2 = 0x404 is correct, so the refusal comes from the address alone.
    EXPECT_EQ(answerTo("$WK 03FF 2 1 2 0404\r"), "?PARAM ERROR");
    EXPECT_EQ(answerTo("$RK 3FE 2\r"), "*03FE 2 0001 0002");
    EXPECT_EQ(answerTo("$RK 3FF 2\r"), "?PARAM ERROR");
    // In 16 bits 0xFFFF + 8 would wrap to 7 and look like a valid end, so the bound has to be
    // checked in a wider type.
    EXPECT_EQ(answerTo("$RK FFFF 8\r"), "?PARAM ERROR");
}

namespace {
// An EEPROM whose bit 0 of the byte at 0x21 sticks at 1.
class StuckBitBoard : public platform::FakeBoard {
public:
    bool writeEeprom(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) override {
        std::vector<std::uint8_t> copy(bytes, bytes + count);
        // Only a write that covers byte 0x21 is altered. For a write at 0x20 that is copy[1], the
        // high byte of the first word.
        if (address <= 0x21 && 0x21 < address + count) copy[0x21 - address] |= 1;
        return FakeBoard::writeEeprom(address, copy.data(), count);
    }
};
}  // namespace

TEST_F(ManagerHarness, AWordThatDoesNotReadBackIsAVerifyError) {
    // Creating this board is enough for the manager's EEPROM calls to reach it, so it has to stand
    // before the first line is sent.
    StuckBitBoard faulty;
    EXPECT_EQ(answerTo("$WK 0010 2 0001 0002 0015\r"), "?VERIFY ERROR");
    // Every word was written all the same.
    EXPECT_EQ(answerTo("$RK 10 2\r"), "*0010 2 0101 0002");
}

TEST_F(ManagerHarness, ResetAndShutDownAnswerFirstAndAShutDownReplacesTheLast) {
    EXPECT_EQ(send("$RE\r"), (Strings{"1/7 *"}));
    EXPECT_EQ(brain.takeCalls(), (Strings{"RestartApplication()"}));
    EXPECT_EQ(send("$RE 1\r"), (Strings{"1/7 *"}));
    EXPECT_EQ(brain.takeCalls(), (Strings{"restartAnalogModule()"}));
    EXPECT_EQ(send("$RE 2\r"), (Strings{"1/7 *"}));
    EXPECT_EQ(board.resetRequests(), 1u);

    EXPECT_EQ(send("$SD 1000\r"), (Strings{"1/7 *"}));
    EXPECT_EQ(send("$SD 5000\r"), (Strings{"1/7 *"}));
    // The second SD replaced the timer of the first. The check has to stop the test on failure
    // because begin() is dereferenced next.
    ASSERT_EQ(brain.timers.size(), 1u);
    EXPECT_EQ(brain.timers.begin()->second.delayMs, 5000u);
    EXPECT_EQ(board.shutDownRequests(), 0u);
    // Runs the pending timers without waiting for their delay; only then is the board asked to
    // shut down.
    brain.fireTimers();
    EXPECT_EQ(board.shutDownRequests(), 1u);
}

TEST_F(ManagerHarness, ModulePowerCodes) {
    EXPECT_EQ(answerTo("$MZ 417\r"), "*");
    EXPECT_EQ(answerTo("$MZ 528\r"), "*");
    EXPECT_EQ(answerTo("$MZ 639\r"), "*");
    // Code 639 does the work of the other two: the action with 0 at once, then with 1 from a timer
    // 100 ms later.
    EXPECT_EQ(brain.takeCalls(), (Strings{"guardedAction(0)", "guardedAction(1)", "guardedAction(0)"}));
    ASSERT_EQ(brain.timers.size(), 1u);
    EXPECT_EQ(brain.timers.begin()->second.delayMs, 100u);
    brain.fireTimers();
    EXPECT_EQ(brain.takeCalls(), (Strings{"guardedAction(1)"}));
}

TEST_F(ManagerHarness, KeysReachTheUiThreadAsPresses) {
    using namespace platform::gdi;
    WNDCLASSW cls;
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = L"sk-keys";
    RegisterClassW(&cls);
    HWND window = CreateWindowExW(0, L"sk-keys", L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // The place in this list is the SK parameter: 0 sends VK_F5 and 9 sends VK_F4.
    const std::vector<UINT> keys = {VK_F5, VK_F8, VK_F9, VK_F10, VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, VK_RETURN, VK_F4};
    for (std::size_t n = 0; n < keys.size(); ++n) {
        EXPECT_EQ(answerTo("$SK " + std::to_string(n) + "\r"), "*");
        std::vector<std::pair<UINT, WPARAM>> got;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // Other window messages may arrive in between; they are dispatched but not counted.
            if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) got.emplace_back(m.message, m.wParam);
            DispatchMessageW(&m);
        }
        EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, keys[n]}, {WM_KEYUP, keys[n]}})) << n;
    }
    DestroyWindow(window);
}

TEST_F(ManagerHarness, SettingTheDateOrTheTimeKeepsTheOtherHalf) {
    // The third value is the day of the week and the fourth the day, so this is 5 March 2024,
    // 14:30:15.
    platform::FakeLocalTime clock({2024, 3, 2, 5, 14, 30, 15, 0});
    EXPECT_EQ(answerTo("$QD\r"), "*03/05/2024");
    EXPECT_EQ(answerTo("$QT\r"), "*14:30");
    EXPECT_EQ(answerTo("$CD 02/29/2028\r"), "*");
    CTimeStamp now = CTimeStamp::now();
    EXPECT_EQ(answerTo("$QD\r"), "*02/29/2028");
    EXPECT_EQ(now.time.hour(), 14);
    EXPECT_EQ(now.time.minute(), 30);
    EXPECT_EQ(now.time.second(), 15);
    EXPECT_EQ(answerTo("$CT 07:04\r"), "*");
    now = CTimeStamp::now();
    EXPECT_EQ(answerTo("$QT\r"), "*07:04");
    // CT carries no seconds and sets them to 0, whereas CD above left the 15 as it was.
    EXPECT_EQ(now.time.second(), 0);
    EXPECT_EQ(now.date.year(), 2028);
    EXPECT_EQ(now.date.day(), 29);
}

TEST_F(ManagerHarness, BoardAndInstrumentQueries) {
    board.setVersions({2, 5}, 3);
    // Parameter 1 of AD and CV reads board channel 9: AD returns the first value and CV the
    // second.
    board.setAnalogValue(9, 12000, 2457);
    board.setKeyDown(0, true);
    board.setKeyDown(9, true);
    brain.eventText = "SENSOR CHANGED";
    struct Row {
        const char* line;
        const char* answer;
    };
    // The order of the rows matters. GE clears the event text, so the second GE comes back empty,
    // and DI1 is refused because no capture has been made yet.
    const std::vector<Row> rows = {
        {"$VB\r", "*2.05"},
        {"$HW 1\r", "*3"},
        {"$AD 1\r", "*12000"},
        {"$CV 1\r", "*2457"},
        {"$KP\r", "* 1 0 0 0 0 0 0 0 0 1"},
        {"$HRPW 1 5 1\r", "*1"},
        {"$HRPR 1 5\r", "*1"},
        {"$HRPW 1 5 0\r", "*0"},
        {"$BV\r", "*3900"},
        {"$BS\r", "*3"},
        {"$RC\r", "*0"},
        {"$RC 1\r", "*"},
        {"$GE\r", "*SENSOR CHANGED"},
        {"$GE\r", "*"},
        {"$AE 42\r", "*1"},
        {"$DE\r", "*1"},
        {"$HP\r", "*"},
        {"$WS 12345\r", "*"},
        {"$DI1\r", "?VERIFY ERROR"},
        {"$DI0\r", "* 230454 1266 54 500"},
        {"$DI-2\r", "?PARAM ERROR"},
        {"$DI-1\r", "* 0 0 0 500"},
    };
    // Gives the DI rows a known picture, whatever was drawn before.
    platform::Framebuffer::instance().fill(0x00FFFFFF);
    for (const auto& r : rows) EXPECT_EQ(answerTo(r.line), r.answer) << r.line;
    // HRPW 1 5 addresses pin 1 * 32 + 5 = 37, and the last such row wrote 0.
    EXPECT_EQ(board.gpioLevel(37), 0);
    EXPECT_EQ(brain.takeCalls(), (Strings{"disableCharger(1)"}));
    EXPECT_EQ(ConfigurationManager::serialNumber(), 12345u);
    const std::string ii = answerTo("$II\r");
    // The expected text is built from the configuration, so it holds for whichever edition is set;
    // 12345 is the number the WS row stored.
    EXPECT_EQ(ii, "*" + StringUtil::toNarrow(ConfigurationManager::editionCode4()) + " 12345 " +
                      StringUtil::toNarrow(ConfigurationManager::editionName()));
    EXPECT_EQ(answerTo("$VE\r"), "*" + StringUtil::toNarrow(ConfigurationManager::editionCode2()) + "1.56");
    brain.status = powerNoBattery;
    EXPECT_EQ(answerTo("$BS\r"), "*-1");
    brain.hasLogFolder = false;
    EXPECT_EQ(answerTo("$DE\r"), "*0");
    // A restart in place drops the capture.
    answerTo("$DI0\r");
    manager.reset();
    EXPECT_EQ(answerTo("$DI1\r"), "?VERIFY ERROR");
}
