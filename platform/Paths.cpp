/*
 * Keeps the two configurable folders behind one mutex and translates device paths into host paths.
 * A device path is split into parts, its root is matched without regard to ASCII case, and the
 * remaining parts are appended to the host folder found. The getters return copies, so callers use
 * a path without holding the lock, and a later change of folder affects only later calls.
 */
#include "platform/Paths.h"

#include <mutex>
#include <vector>
#include <unistd.h>

#include "platform/Utf8.h"

namespace platform {

namespace {
std::mutex g_mutex;
std::filesystem::path g_data = "lpm-data";
std::filesystem::path g_app;

std::filesystem::path defaultAppFolder() {
    char buf[4096];
    // readlink writes no terminator, so one byte of the buffer is kept back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        auto beside = std::filesystem::path(buf).parent_path() / "assets";
        if (std::filesystem::exists(beside / "gui.json")) return beside;
    }
    return std::filesystem::path("assets");
}

std::wstring lower(std::wstring s) {
    for (auto& c : s)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return s;
}
}  // namespace

void setDataFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_data = folder;
}

std::filesystem::path dataFolder() {
    std::lock_guard lock(g_mutex);
    return g_data;
}

void setAppFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_app = folder;
}

std::filesystem::path appFolder() {
    std::lock_guard lock(g_mutex);
    // Searched for on first use and then kept. Setting an empty folder makes the next call search
    // again.
    if (g_app.empty()) g_app = defaultAppFolder();
    return g_app;
}

std::wstring appFolderDevicePath() { return L"\\Program Files\\lpm"; }

namespace {

// Splits at either separator; drops empty, "." and ".." parts.
std::vector<std::wstring> splitDevicePath(const std::wstring& devicePath) {
    std::vector<std::wstring> parts;
    std::wstring part;
    auto flush = [&] {
        if (!part.empty() && part != L"." && part != L"..") parts.push_back(part);
        part.clear();
    };
    for (wchar_t c : devicePath) {
        if (c == L'\\' || c == L'/')
            flush();
        else
            part += c;
    }
    // The last part has no separator after it to trigger this.
    flush();
    return parts;
}

}  // namespace

std::filesystem::path removableRootOf(const std::wstring& devicePath) {
    const std::vector<std::wstring> parts = splitDevicePath(devicePath);
    if (parts.empty()) return {};
    const std::wstring root = lower(parts[0]);
    if (root == L"removable disk") return dataFolder() / "removable-disk";
    if (root == L"removable disk2") return dataFolder() / "removable-disk2";
    return {};
}

std::filesystem::path toHostPath(const std::wstring& devicePath) {
    const std::vector<std::wstring> parts = splitDevicePath(devicePath);
    std::filesystem::path base = dataFolder();
    std::size_t first = 0;
    if (!parts.empty()) {
        const std::wstring root = lower(parts[0]);
        if (root == L"removable disk") {
            base /= "removable-disk";
            first = 1;
        } else if (root == L"removable disk2") {
            base /= "removable-disk2";
            first = 1;
        } else if (root == L"windows") {
            base /= "windows";
            first = 1;
        } else if (parts.size() >= 2 && root == L"program files" && lower(parts[1]) == L"lpm") {
            base = appFolder();
            first = 2;
        }
    }
    // With first = 1, "\Windows\a\b.txt" becomes <data>/windows/a/b.txt. Without a known root
    // first stays 0, so the root's own name becomes a folder below the data folder.
    for (std::size_t i = first; i < parts.size(); ++i) base /= toUtf8(parts[i]);
    return base;
}

}  // namespace platform
