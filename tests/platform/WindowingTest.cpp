// Windows, their update regions and the thread's message queue.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/LastError.h"
#include "platform/Tick.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"

using namespace platform::gdi;

namespace {

// Fills the screen before a test, so that pixels left by an earlier test are not counted as
// painted by this one.
constexpr COLORREF SENTINEL = 0x00FF00FF;

struct Created {
    HWND window;
    void* parameter;
};
// Kept at file scope because the window procedure is a plain function that cannot reach the
// fixture. It grows from test to test, so a test that reads it clears it first.
std::vector<Created> g_created;

// Paints its whole client area in the colour kept in its user data.
LRESULT paintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // The last argument of CreateWindowExW arrives here through the structure that lParam
        // points to.
        g_created.push_back({window, reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams});
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongW(window, GWL_USERDATA)));
        // Larger than most windows in these tests. The device context from BeginPaint clips the
        // fill to the update region, so the excess does not reach the screen.
        RECT all{0, 0, 320, 240};
        FillRect(dc, &all, brush);
        // A brush is created for every WM_PAINT, so each one has to be deleted or the GDI objects
        // would pile up.
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each test starts with the class registered, the screen in one colour and an empty queue. Windows
// made through make are destroyed at the end; a test that destroys one itself must also take it
// out of m_windows.
class Windowing : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW cls;
        cls.lpfnWndProc = paintingProcedure;
        cls.lpszClassName = L"painting";
        RegisterClassW(&cls);  // registered by an earlier test at the latest
        platform::Framebuffer::instance().fill(SENTINEL);
        drain();
    }
    void TearDown() override {
        for (HWND w : m_windows) DestroyWindow(w);
        // Destroying windows can uncover others and leave messages behind, which the next test
        // would otherwise find in the thread's queue.
        drain();
    }
    HWND make(RECT r, COLORREF colour, void* parameter = nullptr) {
        HWND w = CreateWindowExW(WS_EX_TOPMOST, L"painting", L"", WS_POPUP | WS_VISIBLE, r.left, r.top, width(r),
                                 height(r), nullptr, nullptr, nullptr, parameter);
        // The colour is stored only after creation, which is early enough: a visible window paints
        // when its WM_PAINT is dispatched, not inside CreateWindowExW.
        SetWindowLongW(w, GWL_USERDATA, static_cast<LONG_PTR>(colour));
        m_windows.push_back(w);
        return w;
    }
    static void drain() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    static std::vector<UINT> messages() {
        std::vector<UINT> out;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            out.push_back(m.message);
            // WM_PAINT comes back for as long as the window has an update region. Dispatching it
            // lets the procedure validate the window; without that this loop would not end. Other
            // messages are only recorded.
            if (m.message == WM_PAINT) DispatchMessageW(&m);
        }
        return out;
    }
    std::vector<HWND> m_windows;
};

}  // namespace

TEST_F(Windowing, WindowsAboveCoverThoseBelowAndGiveTheirAreaBackWhenDestroyed) {
    make(RECT{0, 0, 320, 240}, RGB(0, 0, 200));
    HWND popup = make(RECT{100, 100, 200, 150}, RGB(200, 0, 0));
    drain();
    auto px = platform::screenSnapshot();
    EXPECT_EQ(pixels::boundingBox(px, 320, RGB(200, 0, 0)), (RECT{100, 100, 200, 150}));
    // The lower window keeps what the pop-up does not cover: 76800 - 5000 = 71800 pixels.
    EXPECT_EQ(pixels::countOf(px, RGB(0, 0, 200)), 320u * 240u - 100u * 50u);

    // The lower window's repaint leaves the pop-up alone.
    InvalidateRect(m_windows[0], nullptr, FALSE);
    drain();
    EXPECT_EQ(pixels::countOf(platform::screenSnapshot(), RGB(200, 0, 0)), 100u * 50u);

    DestroyWindow(popup);
    // TearDown must not destroy the pop-up a second time.
    m_windows.pop_back();
    RECT update;
    EXPECT_TRUE(GetUpdateRect(m_windows[0], &update, FALSE));
    // The update rectangle is in client coordinates. They equal the pop-up's screen coordinates
    // here only because the lower window starts at 0, 0.
    EXPECT_EQ(update, (RECT{100, 100, 200, 150}));
    drain();
    EXPECT_EQ(pixels::countOf(platform::screenSnapshot(), RGB(0, 0, 200)), 320u * 240u);
}

TEST_F(Windowing, InvalidationsMergeIntoOnePaint) {
    HWND w = make(RECT{10, 10, 110, 110}, RGB(0, 90, 0));
    drain();
    platform::Framebuffer::instance().fill(SENTINEL);
    RECT a{0, 0, 10, 10};
    RECT b{50, 60, 70, 65};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, w);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(w, &paint);
    // The smallest rectangle around both invalid ones, in client coordinates. The region itself
    // stays two separate pieces, as the pixel count below shows.
    EXPECT_EQ(paint.rcPaint, (RECT{0, 0, 70, 65}));
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 70, 65}));
    RECT all{0, 0, 100, 100};
    // Asks for the whole client area, but the clip lets only 10 × 10 and 20 × 5 pixels through,
    // 100 for each rectangle.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(w, &paint);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // validated
    // Only the two rectangles were painted, on the screen at the window's place.
    const auto px = platform::screenSnapshot();
    EXPECT_EQ(pixels::countOf(px, RGB(0, 0, 0)), 100u + 100u);
    // The client box 0, 0, 70, 65 moved by the window's origin of 10, 10.
    EXPECT_EQ(pixels::boundingBox(px, 320, RGB(0, 0, 0)), (RECT{10, 10, 80, 75}));
}

TEST_F(Windowing, PostedMessagesComeFirstThenPaintThenTimers) {
    platform::FakeTick tick(1000);
    HWND w = make(RECT{0, 0, 50, 50}, RGB(1, 1, 1));
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    ASSERT_NE(timer, 0u);
    tick.advance(100);
    // All three kinds are now pending. The paint has waited since the window was made and the
    // timer fell due with the advance, yet the message posted last is fetched first.
    PostMessageW(w, WM_USER, 1, 2);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
    KillTimer(nullptr, timer);
}

TEST_F(Windowing, ThreadTimersFireOncePerPeriodWithoutPilingUp) {
    // The 32-bit count wraps 256 ms after this start, within the first period of 1000 ms, so the
    // due time is a smaller number than the time at which the timer was set.
    platform::FakeTick tick(0xFFFFFF00u);  // across the wrap of the millisecond count
    const UINT_PTR timer = SetTimer(nullptr, 0, 1000, nullptr);
    const UINT_PTR other = SetTimer(nullptr, 0, 1000, nullptr);
    EXPECT_NE(timer, other);
    // With the second timer gone, each WM_TIMER below can only come from the first.
    KillTimer(nullptr, other);
    MSG m;
    tick.advance(999);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    tick.advance(1);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, timer);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    tick.advance(3500);  // three periods late: one message, then the next a period later
    // The clock stands 4500 ms after the start, past the due times 2000, 3000 and 4000, but they
    // yield a single message.
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    tick.advance(1000);
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(nullptr, timer));
    EXPECT_FALSE(KillTimer(nullptr, timer));
}

TEST_F(Windowing, KeysFromAnotherThreadReachTheTopWindowsQueue) {
    HWND w = make(RECT{0, 0, 320, 240}, RGB(2, 2, 2));
    // The paint from creation must go first, or the queue would be signalled before any key
    // arrives and the first message fetched might not be a key.
    drain();
    platform::Handle queue = platform::threadMessageQueue();
    EXPECT_EQ(platform::waitOne(queue, 0), platform::WAIT_TIMEOUT);
    std::thread presenter([] {
        platform::injectKey(VK_F5, true, false);
        platform::injectKey(VK_F5, true, true);
        INPUT inputs[2];
        inputs[0].ki.wVk = VK_RETURN;
        inputs[1].ki.wVk = VK_RETURN;
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
    });
    // Joined before the wait, so all four keys are queued and their order is settled when they are
    // read.
    presenter.join();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 1000, QS_ALLINPUT, 0), platform::WAIT_OBJECT_0);
    // The repeat flag tells that the key was already down, which is why the release of Return
    // carries it as well.
    struct Expected {
        UINT message;
        WPARAM key;
        bool repeat;
    } expected[] = {{WM_KEYDOWN, VK_F5, false}, {WM_KEYDOWN, VK_F5, true}, {WM_KEYDOWN, VK_RETURN, false},
                    {WM_KEYUP, VK_RETURN, true}};
    for (const Expected& e : expected) {
        MSG m;
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.hwnd, w);
        EXPECT_EQ(m.message, e.message);
        EXPECT_EQ(m.wParam, e.key);
        EXPECT_EQ((m.lParam & KEY_REPEAT_BIT) != 0, e.repeat);
    }
    EXPECT_EQ(platform::waitOne(queue, 0), platform::WAIT_TIMEOUT);
}

TEST_F(Windowing, CreationHandsOverItsParameterAndClassesRegisterOnce) {
    int marker = 0;
    g_created.clear();
    HWND w = make(RECT{0, 0, 10, 10}, 0, &marker);
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].window, w);
    EXPECT_EQ(g_created[0].parameter, &marker);
    WNDCLASSW cls;
    cls.lpfnWndProc = paintingProcedure;
    cls.lpszClassName = L"painting";
    // SetUp has registered this name already, so a second registration returns 0 and sets the
    // error.
    EXPECT_EQ(RegisterClassW(&cls), 0);
    EXPECT_EQ(platform::lastError(), platform::ERROR_CLASS_ALREADY_EXISTS);
    POINT p{3, 4};
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client, (RECT{0, 0, 10, 10}));
    EXPECT_TRUE(ClientToScreen(w, &p));
}

TEST_F(Windowing, AWaitWakesForATimerThatFallsDue) {
    // This test uses no FakeTick, since nothing could advance a faked clock while the thread
    // waits. No message is posted either: the wait has to notice by itself that the timer falls
    // due, long before its own 2000 ms are over.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2000, QS_ALLINPUT, 0), platform::WAIT_OBJECT_0);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(nullptr, timer);
}
