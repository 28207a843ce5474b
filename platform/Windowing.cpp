/*
 * Keeps the windows, classes and stacking order of the process and offers Win32-style calls on
 * them. Invalidation gathers visible pixels in a window's update region and flags the queue of its
 * thread; PeekMessageW() makes a WM_PAINT from a non-empty region, and BeginPaint() turns the
 * region into the clip of a device context and clears it. Posted messages, timers and injected
 * keys go through the queue of the window's thread. One mutex guards the shared state. It is not
 * recursive, so procedures are looked up under it and called after it is released.
 */
#include "platform/Windowing.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Debug.h"
#include "platform/DeviceContext.h"
#include "platform/Framebuffer.h"
#include "platform/LastError.h"
#include "platform/RectSet.h"
#include "platform/ThreadMessageQueue.h"

namespace platform {

namespace {

// info.lpszClassName points into name, so an entry must stay where it is; map nodes do not move
// when others come or go.
struct WindowClass {
    std::wstring name;
    WNDCLASSW info;
};

// The procedure is copied from the class at creation, so the window goes on working after its
// class is unregistered. Holding the queue as a shared pointer lets other threads post to it for
// as long as the window exists.
struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<ThreadMessageQueue> queue;
    RECT rect;  // on the screen
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    RectSet update;  // client coordinates
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    SIZE clientSize() const { return SIZE{width(rect), height(rect)}; }
};

// All windows of the process, under one lock. Window procedures are called
// without it.
struct WindowState {
    std::mutex mutex;
    std::map<std::wstring, WindowClass> classes;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::vector<WindowRecord*> zOrder;  // bottom first
    std::uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
};

WindowState& windowState() {
    static WindowState* state = new WindowState;  // for the life of the process
    return *state;
}

// Made on a thread's first use of it. Windows take a share of the queue of the thread that creates
// them, which ties them to that thread for painting and messages.
thread_local std::shared_ptr<ThreadMessageQueue> t_queue;

const std::shared_ptr<ThreadMessageQueue>& currentQueue() {
    if (!t_queue) t_queue = std::make_shared<ThreadMessageQueue>();
    return t_queue;
}

WindowRecord* find(WindowState& s, HWND window) {
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// What of the window is not covered by a visible window above it, in client coordinates.
RectSet visibleRegion(const WindowState& s, const WindowRecord& w) {
    if (!w.visible()) return RectSet();
    RectSet visible(intersect(w.rect, RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}));
    bool above = false;
    // zOrder runs from bottom to top, so what comes after w lies in front of it. With A, B, C in
    // that order, the region of B loses the rectangle of C but not that of A.
    for (const WindowRecord* other : s.zOrder) {
        if (other == &w) {
            above = true;
            continue;
        }
        if (above && other->visible()) visible.subtract(other->rect);
    }
    visible.offset(-w.rect.left, -w.rect.top);
    return visible;
}

// Works the flag out afresh from all windows of the queue, since another window may still need
// painting when this one is done. It has to run after each change to an update region, with the
// lock held.
void updatePaintFlag(WindowState& s, ThreadMessageQueue* queue) {
    bool pending = false;
    for (const WindowRecord* w : s.zOrder)
        if (w->queue.get() == queue && !w->update.empty()) pending = true;
    queue->setPaintPending(pending);
}

// Adds client-area pixels to the update region, as far as they are visible.
void invalidate(WindowState& s, WindowRecord& w, const RECT& client) {
    RectSet added(intersect(client, RECT{0, 0, width(w.rect), height(w.rect)}));
    added.intersect(visibleRegion(s, w));
    if (added.empty()) return;
    w.update.unite(added);
    // Update regions only guide painting: many small pieces become their bounds.
    if (w.update.rects().size() > 16) w.update = RectSet(w.update.bounds());
    // The bounds may take in covered pixels again; BeginPaint() cuts the region to what is visible
    // before it is used.
    updatePaintFlag(s, w.queue.get());
}

// Sets the last error and hands back the failure value, so that a caller can report and return in
// one statement.
template <typename T>
T fail(T result, std::uint32_t error = ERROR_INVALID_WINDOW_HANDLE) {
    setLastError(error);
    return result;
}

// Runs f(state, record) under the lock; FALSE and the handle error for an unknown window.
template <typename F>
BOOL withWindow(HWND window, F&& f) {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    WindowRecord* w = find(s, window);
    if (!w) return fail(FALSE);
    // f runs with the lock held and must not call back into functions that take it. Callers copy
    // out what they need and act on it afterwards.
    f(s, *w);
    return TRUE;
}

// The queue of the window's thread, or the calling thread's for no window;
// null (handle error set) for an unknown window.
std::shared_ptr<ThreadMessageQueue> queueFor(HWND window) {
    if (!window) return currentQueue();
    std::shared_ptr<ThreadMessageQueue> queue;
    withWindow(window, [&](WindowState&, WindowRecord& w) { queue = w.queue; });
    return queue;
}

std::atomic<bool> paintTrace{false};

}  // namespace

Handle threadMessageQueue() { return currentQueue().get(); }

inline namespace gdi {

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return fail<ATOM>(0, ERROR_INVALID_PARAMETER);
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    // The caller's string need not outlive the call, so the name is copied and the stored info is
    // pointed at the copy.
    const std::wstring name = windowClass->lpszClassName;
    if (s.classes.count(name)) return fail<ATOM>(0, ERROR_CLASS_ALREADY_EXISTS);
    WindowClass& entry = s.classes[name];
    entry.name = name;
    entry.info = *windowClass;
    entry.info.lpszClassName = entry.name.c_str();
    ++s.nextAtom;
    // Zero is the failure result, so a counter that wraps round to it starts over at 0xC000.
    if (s.nextAtom == 0) s.nextAtom = 0xC000;
    return s.nextAtom;
}

BOOL UnregisterClassW(const wchar_t* className, HINSTANCE) {
    if (!className) return fail(FALSE, ERROR_INVALID_PARAMETER);
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    // Existing windows are not looked at; they hold their own copy of the procedure.
    return s.classes.erase(className) ? TRUE : fail(FALSE, ERROR_CANNOT_FIND_WND_CLASS);
}

// Enters the window in the tables first and then sends WM_CREATE, so the procedure can already use
// the handle in other calls. A result of -1 from it destroys the window again and makes the
// creation fail.
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int w, int h, HWND parent, void*, HINSTANCE instance, void* parameter) {
    if (!className) return fail<HWND>(nullptr, ERROR_INVALID_PARAMETER);
    WindowState& s = windowState();
    WindowRecord* record;
    {
        std::lock_guard lock(s.mutex);
        auto cls = s.classes.find(className);
        if (cls == s.classes.end()) return fail<HWND>(nullptr, ERROR_CANNOT_FIND_WND_CLASS);
        auto owned = std::make_unique<WindowRecord>();
        record = owned.get();
        record->handle = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 4;
        record->queue = currentQueue();
        // A negative width or height becomes an empty rectangle instead of an inverted one.
        record->rect = RECT{x, y, x + std::max(0, w), y + std::max(0, h)};
        record->style = style;
        record->exStyle = exStyle;
        record->procedure = cls->second.info.lpfnWndProc;
        s.windows.emplace(record->handle, std::move(owned));
        // A new window starts on top of all others.
        s.zOrder.push_back(record);
    }
    const HWND handle = record->handle;
    CREATESTRUCTW create;
    create.lpCreateParams = parameter;
    create.hInstance = instance;
    create.hwndParent = parent;
    create.x = x;
    create.y = y;
    create.cx = w;
    create.cy = h;
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (record->procedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return fail<HWND>(nullptr, ERROR_INVALID_PARAMETER);
    }
    {
        std::lock_guard lock(s.mutex);
        // The window is looked up again because its procedure may have destroyed it during
        // WM_CREATE; the record pointer would then dangle.
        if (WindowRecord* still = find(s, handle)) invalidate(s, *still, RECT{0, 0, w, h});
    }
    return handle;
}

BOOL DestroyWindow(HWND window) {
    WNDPROC procedure = nullptr;
    if (!withWindow(window, [&](WindowState&, WindowRecord& w) { procedure = w.procedure; })) return FALSE;
    // Sent while the window is still in the tables, so the procedure can use its handle for the
    // last time. The record is looked up afresh afterwards.
    procedure(window, WM_DESTROY, 0, 0);
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    WindowRecord* w = find(s, window);
    if (!w) return TRUE;  // destroyed while it handled WM_DESTROY
    // Copied before the record is erased, for the repaint below. If it covered 10,10,50,50 and a
    // lower window lies at 20,0,100,100, they share 20,10,50,50, which is 0,10,30,50 in client
    // coordinates of the lower one.
    const RECT covered = w->rect;
    const bool wasVisible = w->visible();
    auto queue = w->queue;
    queue->killTimersOf(window);
    s.zOrder.erase(std::find(s.zOrder.begin(), s.zOrder.end(), w));
    s.windows.erase(window);
    // The update region went with the window, so the queue may have nothing left to paint.
    updatePaintFlag(s, queue.get());
    // What it covered is shown again by the windows below.
    if (wasVisible)
        for (WindowRecord* below : s.zOrder)
            invalidate(s, *below, offset(intersect(covered, below->rect), -below->rect.left, -below->rect.top));
    return TRUE;
}

BOOL IsWindow(HWND window) {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    return find(s, window) ? TRUE : FALSE;
}

// Paints nothing but still goes through BeginPaint(), which clears the update region. Without that
// the same WM_PAINT would be found again and again.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
    }
    return 0;
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    WindowRecord* w = find(s, window);
    if (!w) return fail<LONG_PTR>(0);
    if (index != GWL_USERDATA) return fail<LONG_PTR>(0, ERROR_INVALID_PARAMETER);
    const LONG_PTR previous = w->userData;
    w->userData = value;
    // The previous value may itself be 0, so a cleared last error is what tells success from
    // failure.
    setLastError(ERROR_SUCCESS);
    return previous;
}

LONG_PTR GetWindowLongW(HWND window, int index) {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    WindowRecord* w = find(s, window);
    if (!w) return fail<LONG_PTR>(0);
    if (index != GWL_USERDATA) return fail<LONG_PTR>(0, ERROR_INVALID_PARAMETER);
    return w->userData;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    // No window means every window, with the rectangle in screen coordinates. It is shifted into
    // client coordinates for each, and invalidate() clips away what falls outside.
    if (!window) {
        for (WindowRecord* w : s.zOrder) {
            const RECT client = rect ? offset(*rect, -w->rect.left, -w->rect.top) : RECT{0, 0, width(w->rect), height(w->rect)};
            invalidate(s, *w, client);
        }
        return TRUE;
    }
    WindowRecord* w = find(s, window);
    if (!w) return fail(FALSE);
    invalidate(s, *w, rect ? *rect : RECT{0, 0, width(w->rect), height(w->rect)});
    return TRUE;
}

// Takes pixels out of the update region without painting them; no rectangle means all of it. Once
// the region is empty, no WM_PAINT is made for the window.
BOOL ValidateRect(HWND window, const RECT* rect) {
    return withWindow(window, [&](WindowState& s, WindowRecord& w) {
        if (rect)
            w.update.subtract(*rect);
        else
            w.update.clear();
        updatePaintFlag(s, w.queue.get());
    });
}

// FALSE stands both for nothing to paint and for an unknown window; the latter also sets the last
// error.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
    bool pending = false;
    if (!withWindow(window, [&](WindowState&, WindowRecord& w) {
            if (rect) *rect = w.update.bounds();
            pending = !w.update.empty();
        }))
        return FALSE;
    return pending ? TRUE : FALSE;
}

// Paints at once by calling the procedure directly, past the queue, and does nothing when the
// update region is empty. The call comes after the lock is released because painting takes it
// again.
BOOL UpdateWindow(HWND window) {
    WNDPROC procedure = nullptr;
    if (!withWindow(window, [&](WindowState&, WindowRecord& w) {
            if (!w.update.empty()) procedure = w.procedure;
        }))
        return FALSE;
    if (procedure) procedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint) return fail<HDC>(nullptr, ERROR_INVALID_PARAMETER);
    WindowState& s = windowState();
    POINT origin;
    SIZE size;
    RectSet clip;
    {
        std::lock_guard lock(s.mutex);
        WindowRecord* w = find(s, window);
        if (!w) return fail<HDC>(nullptr);
        clip = visibleRegion(s, *w);
        // Windows may have come in front since the pixels were invalidated, so the region is cut
        // to what is visible now.
        clip.intersect(w->update);
        // Cleared before the painting starts, so that pixels invalidated meanwhile are kept for
        // the next WM_PAINT.
        w->update.clear();
        updatePaintFlag(s, w->queue.get());
        origin = POINT{w->rect.left, w->rect.top};
        size = w->clientSize();
    }
    *paint = PAINTSTRUCT{};
    paint->rcPaint = clip.bounds();
    paint->fErase = FALSE;
    // Ownership passes to the caller through the raw pointer; EndPaint() deletes the context.
    paint->hdc = DeviceContext::forWindow(window, origin, size, std::move(clip)).release();
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return fail(FALSE, ERROR_INVALID_PARAMETER);
    delete paint->hdc;
    if (paintTrace.load(std::memory_order_relaxed)) {
        const RECT& r = paint->rcPaint;
        debugPrint(L"Painted: %d,%d,%d,%d\r\n", r.left, r.top, r.right, r.bottom);
    }
    return TRUE;
}

// Unlike BeginPaint(), the clip is the whole visible part of the window and the update region
// stays as it is. The clip is fixed at this moment and does not follow later changes in the
// stacking order. The caller gives the context back through ReleaseDC().
HDC GetDC(HWND window) {
    if (!window) return DeviceContext::forScreen().release();
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    WindowRecord* w = find(s, window);
    if (!w) return fail<HDC>(nullptr);
    return DeviceContext::forWindow(window, POINT{w->rect.left, w->rect.top}, w->clientSize(), visibleRegion(s, *w))
        .release();
}

// Memory contexts do not come from GetDC() and are refused.
int ReleaseDC(HWND, HDC dc) {
    if (!dc || dc->kind() == DeviceContext::Kind::Memory) return fail(0, ERROR_INVALID_HANDLE);
    delete dc;
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!rect) return fail(FALSE, ERROR_INVALID_PARAMETER);
    return withWindow(window, [&](WindowState&, WindowRecord& w) { *rect = RECT{0, 0, width(w.rect), height(w.rect)}; });
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!rect) return fail(FALSE, ERROR_INVALID_PARAMETER);
    return withWindow(window, [&](WindowState&, WindowRecord& w) { *rect = w.rect; });
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!point) return fail(FALSE, ERROR_INVALID_PARAMETER);
    return withWindow(window, [&](WindowState&, WindowRecord& w) { *point = offset(*point, w.rect.left, w.rect.top); });
}

HCURSOR SetCursor(HCURSOR) { return nullptr; }

// Looks for posted messages first, then for windows to paint and last for due timers, so painting
// and timers wait while matching messages are queued. A filter of 0 to 0 lets everything through.
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message) return fail(FALSE, ERROR_INVALID_PARAMETER);
    const auto& queue = currentQueue();
    const bool removing = (remove & PM_REMOVE) != 0;
    if (queue->takePosted(*message, window, first, last, removing)) return TRUE;
    if ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)) {
        WindowState& s = windowState();
        std::lock_guard lock(s.mutex);
        // Lower windows are offered first. The message is made up from the update region and not
        // stored, so PM_REMOVE makes no difference: it comes back until the region is cleared by
        // BeginPaint() or ValidateRect().
        for (const WindowRecord* w : s.zOrder) {
            if (w->queue != queue || w->update.empty() || (window && w->handle != window)) continue;
            *message = MSG{};
            message->hwnd = w->handle;
            message->message = WM_PAINT;
            return TRUE;
        }
    }
    if ((first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last))
        return queue->takeDueTimer(*message, window, removing) ? TRUE : FALSE;
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message) return 0;
    // A timer set with a callback carries it in lParam and goes there instead of to the window
    // procedure, so it also works without a window.
    if (message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    if (!message->hwnd) return 0;
    WNDPROC procedure = nullptr;
    // The window may be gone by the time its message is dispatched; the message is then dropped
    // with result 0.
    if (!withWindow(message->hwnd, [&](WindowState&, WindowRecord& w) { procedure = w.procedure; })) return 0;
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

// Without a window the message goes to the calling thread's own queue. The shared pointer keeps
// the queue alive through the post even if the window is destroyed meanwhile.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto queue = queueFor(window);
    if (!queue) return FALSE;
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    queue->post(m);
    return TRUE;
}

// The timer lives in the queue of the window's thread, whichever thread asks for it. A result of 0
// means that no timer was set.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
    const auto queue = queueFor(window);
    return queue ? queue->setTimer(window, id, elapseMs, procedure) : 0;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    const auto queue = queueFor(window);
    if (!queue) return FALSE;
    return queue->killTimer(window, id) ? TRUE : fail(FALSE, ERROR_INVALID_PARAMETER);
}

// Returns how many key events found a window. Entries of another type are passed over and not
// counted, so the result can be less than count without an error.
UINT SendInput(UINT count, const INPUT* inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) return fail<UINT>(0, ERROR_INVALID_PARAMETER);
    UINT sent = 0;
    for (UINT i = 0; i < count; ++i) {
        if (inputs[i].type != INPUT_KEYBOARD) continue;
        if (injectKey(inputs[i].ki.wVk, !(inputs[i].ki.dwFlags & KEYEVENTF_KEYUP), false)) ++sent;
    }
    return sent;
}

// The message queue is added behind the caller's handles, so a result of WAIT_OBJECT_0 + count
// means a message. Being last, it is reported only when none of the handles is signalled.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const Handle* handles, DWORD timeoutMs, DWORD, DWORD) {
    std::vector<Handle> all(handles, handles + count);
    all.push_back(threadMessageQueue());
    return waitAny(all, timeoutMs);
}

}  // namespace gdi

// Posts a key message to the topmost visible window and returns false when there is none. The
// queue is picked under the lock and posted to after it, and the shared pointer keeps it valid in
// between.
bool injectKey(UINT virtualKey, bool down, bool repeat) {
    std::shared_ptr<ThreadMessageQueue> queue;
    MSG m;
    {
        WindowState& s = windowState();
        std::lock_guard lock(s.mutex);
        // Searched from the back of zOrder, where the top window is; hidden windows in front are
        // passed over.
        auto top = std::find_if(s.zOrder.rbegin(), s.zOrder.rend(), [](const WindowRecord* w) { return w->visible(); });
        if (top == s.zOrder.rend()) return false;
        queue = (*top)->queue;
        m.hwnd = (*top)->handle;
    }
    m.message = down ? WM_KEYDOWN : WM_KEYUP;
    m.wParam = virtualKey;
    // Repeat count 1; bit 30 the previous key state, bit 31 set for a release.
    m.lParam = 1;
    // A first press has just the count of 1, a repeat adds the previous-state bit, and a release
    // has that bit and bit 31, since a key let go was down before.
    if (repeat || !down) m.lParam |= KEY_REPEAT_BIT;
    if (!down) m.lParam |= LPARAM{1} << 31;
    queue->post(m);
    return true;
}

// Hidden windows count here too, so this need not be the window that injectKey() picks.
HWND topWindow() {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    return s.zOrder.empty() ? nullptr : s.zOrder.back()->handle;
}

std::size_t windowCount() {
    WindowState& s = windowState();
    std::lock_guard lock(s.mutex);
    return s.zOrder.size();
}

// The flag stands alone and orders no other data, so relaxed access is enough for it.
void tracePaints(bool on) { paintTrace.store(on, std::memory_order_relaxed); }

}  // namespace platform
