#include "ui/UiModule.h"

#include <string>

#include "cegui/Instance.h"
#include "cegui/ScreenDc.h"
#include "core/ConfigurationManager.h"
#include "core/Failure.h"
#include "core/Saturate.h"
#include "core/ThreadGuard.h"
#include "platform/Board.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"
#include "platform/Windowing.h"
#include "ui/Json.h"
#include "ui/LayoutConstants.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/Window.h"

using namespace platform::gdi;

// What the UI thread builds at start-up and keeps until it ends: the base
// window, the parsed gui.json and the script context over it.
struct UiModule::Frame {
    std::unique_ptr<Ui::Window> baseWindow;
    std::unique_ptr<Ui::ScriptDocument> document;
    std::unique_ptr<Ui::ScriptContext> context;
};

namespace {

constexpr int startupPictureId = 101;

std::wstring hostPathText(const std::wstring& devicePath) {
    return platform::fromUtf8(platform::toHostPath(devicePath).string());
}

// A fault of gui.json's content: the file's name with the message, beside
// the "ScriptError:" line the error printed when it was made.
template <typename Action>
void reportingScriptFaults(Action&& action) {
    try {
        action();
    } catch (const Ui::ScriptError& e) {
        platform::debugPrint(L"%s: %hs\r\n", hostPathText(UiModule::guiJsonPath()), e.what());
        throw;
    }
}

}  // namespace

UiModule::UiModule() {
    m_thread = core::startThread(L"UI", [this] { threadMain(); });
}

UiModule::UiModule(OnCallingThread) {}

UiModule::~UiModule() {
    m_stop.set();
    if (m_thread.joinable())
        m_thread.join();
    else
        tearDown();
}

void UiModule::postMessage(std::unique_ptr<ToUiModule::Message>& message) { m_toUiQueue.write(message); }

std::unique_ptr<FromUiModule::Message> UiModule::readMessage() { return m_fromUiQueue.read(); }

std::wstring UiModule::guiJsonPath() { return platform::appFolderDevicePath() + L"\\gui.json"; }

void UiModule::threadMain() {
    // Also when a fault ends the thread: the views and the context go while
    // everything they point to is still there, on the thread that made them.
    struct TearDownAtExit {
        UiModule& module;
        ~TearDownAtExit() { module.tearDown(); }
    } atExit{*this};
    startUp();
    while (serve(platform::INFINITE)) {
    }
}

void UiModule::startUp() {
    m_frame = std::make_unique<Frame>();
    m_frame->baseWindow = std::make_unique<Ui::Window>(0, 0, LayoutConstants::screenWidth, LayoutConstants::screenHeight);
    showStartupPicture();
    loadScript();
    reportingScriptFaults([this] {
        m_frame->context = std::make_unique<Ui::ScriptContext>(*this);
        m_context = m_frame->context.get();
        platform::board().setBacklightLevel(ConfigurationManager::backlightLevel());
        applyStartupSets();
        applyColorScheme();
    });
    addTimer(1000, [this] { tickLayers(); });
}

void UiModule::showStartupPicture() {
    // Straight onto the screen: it stays until view windows paint over it.
    HBITMAP picture = LoadBitmapW(cegui::instance(), startupPictureId);
    if (!picture) return;
    cegui::ScreenDc screen;
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(source, picture);
    BitBlt(screen, 0, 0, LayoutConstants::screenWidth, LayoutConstants::screenHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(picture);
}

void UiModule::loadScript() {
    const std::wstring path = guiJsonPath();
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        platform::debugPrint(L"%s: cannot be opened\r\n", hostPathText(path));
        core::reportFailedHandle("CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL)",
                                 __FILE__, __LINE__);
    }
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    std::size_t read = 0;
    while (read < bytes.size()) {
        const long long n = file.read(bytes.data() + read, bytes.size() - read);
        if (n < 0) core::reportFailedNonZero("ReadFile(file, buffer, size, &read, NULL)", __FILE__, __LINE__);
        if (n <= 0) break;
        read += static_cast<std::size_t>(n);
    }
    file.close();
    bytes.resize(read);
    try {
        m_frame->document = std::make_unique<Ui::ScriptDocument>(Json::parse(Json::withoutByteOrderMark(bytes)));
    } catch (const Json::ParseError& e) {
        platform::debugPrint(L"%s:%d:%d: %hs\r\n", hostPathText(path), e.line(), e.column(), e.what());
        throw;
    }
    m_root = m_frame->document->root();
}

void UiModule::applyStartupSets() {
    Ui::ScriptTypes::forEachArrayElement(m_root[L"Resources"][L"StartupSets"],
                                         [this](const Ui::ScriptRef& set) { applyResourceSet(set.getString()); });
}

void UiModule::applyColorScheme() {
    const std::wstring name = platform::formatDebug(L"ColorScheme %d", ConfigurationManager::colorScheme());
    const Ui::ScriptRef set = m_root[L"Resources"][L"Sets"][name];
    if (set.isValid()) m_context->applyResourceSet(set);

    // The scheme the script chooses from now on is stored; what start-up
    // applied is not.
    m_colorSchemeIndex = {L"ColorSchemeIndex", &m_context->resourceSet()};
    const double none = 0;
    m_context->resourceSet().initializeIfEmpty<double>(m_colorSchemeIndex.name, Ui::PropertySlot::assign(none));
    m_colorSchemeConnection = m_context->registerOnChanged(
        [this] {
            if (const double* index = m_colorSchemeIndex.get())
                ConfigurationManager::setColorScheme(core::saturatingCast<std::uint32_t>(*index, 0));
        },
        m_colorSchemeIndex);
}

bool UiModule::serve(std::uint32_t timeoutMs) {
    platform::Handle handles[] = {m_toUiQueue.readHandle(), &m_stop};
    const DWORD woken = VERIFY_WAIT_RESULT(
        MsgWaitForMultipleObjectsEx(2, handles, timeoutMs, QS_ALLINPUT, 0));
    if (woken == platform::WAIT_OBJECT_0 + 1) return false;
    reportingScriptFaults([this] {
        // The Brain's messages are read after each window message is taken
        // and handled before it: a key pressed after the Brain froze the
        // keypad (a PC's freeze, then its key) finds the freeze in force.
        MSG msg;
        for (;;) {
            const bool taken = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
            bool read = false;
            while (std::unique_ptr<ToUiModule::Message> message = m_toUiQueue.read()) {
                m_sequence = message->sequence;
                message->accept(*this);
                releaseLayerHoldings();
                read = true;
            }
            // Whatever made an element another size (a key setting a view's
            // own property, the keypad freeze) is arranged before the next paint.
            if (read) relayoutLayers();
            if (taken) {
                if (!filterKeyMessage(msg) && !dispatchTimerMessage(msg)) DispatchMessageW(&msg);
                releaseLayerHoldings();
                relayoutLayers();
            } else if (!read) {
                break;
            }
        }
    });
    return !m_stop.isSet();
}

void UiModule::tearDown() {
    clearViewLayers();
    if (m_context) releaseLayerHoldings();
    m_releasedHoldings.clear();
    m_screenParamConnections.clear();
    m_colorSchemeConnection.disconnect();
    for (const auto& [id, callback] : m_timers) KillTimer(nullptr, id);
    m_timers.clear();
    m_powerKeyTimer = 0;
    m_context = nullptr;
    m_root = Ui::ScriptRef();
    m_frame.reset();
}

void UiModule::sendToBrain(std::unique_ptr<FromUiModule::Message> message) {
    message->sequence = m_sequence;
    m_fromUiQueue.write(message);
}

void UiModule::sendCommandSelected(std::uint32_t commandId) {
    sendToBrain(std::make_unique<FromUiModule::CommandSelected>(commandId));
}

void UiModule::handle(const ToUiModule::SetOverlayView& message) {
    pushOverlayView(Ui::screenName(message.screen), true);
}

void UiModule::handle(const ToUiModule::KeypadFreeze& message) {
    m_keypadFrozen = message.freeze;
    m_context->setProperty(Ui::ScriptContextPropertyKey<bool>{L"$KeypadFreeze", &m_context->boundSet()},
                           m_keypadFrozen);
}

void UiModule::handle(const ToUiModule::SetScreenParams& message) {
    applyScreenParams(message.params);
    relayoutLayers();
}

void UiModule::handle(const ToUiModule::SetScreen& message) {
    clearViewLayers();
    // No command is running here: the layers' evaluators end before the
    // reset takes the properties they are attached to.
    releaseLayerHoldings();
    m_screenParamConnections.clear();
    m_context->reset();
    // The freeze outlives every screen.
    m_context->setProperty(Ui::ScriptContextPropertyKey<bool>{L"$KeypadFreeze", &m_context->boundSet()},
                           m_keypadFrozen);
    applyScreenParams(message.params);
    setView(Ui::screenName(message.screen));
}
