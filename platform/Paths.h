#pragma once
// Where the device's folders live on this machine. The data folder (default
// "./lpm-data", set by --data) holds the board's EEPROM file, the simulated
// module's state and the device folders:
//   "\Removable Disk"  -> <data>/removable-disk     (absent = no drive inserted)
//   "\Removable Disk2" -> <data>/removable-disk2
//   "\windows"         -> <data>/windows
// The application folder (gui.json, language files) is "assets/" beside the
// program by default. Device paths use "\"; only this layer converts them.

#include <filesystem>
#include <string>

namespace platform {

void setDataFolder(const std::filesystem::path& folder);
std::filesystem::path dataFolder();
void setAppFolder(const std::filesystem::path& folder);
std::filesystem::path appFolder();
// The application folder as a device path (what the device's code sees).
std::wstring appFolderDevicePath();

// Maps a device path ("\Removable Disk\Log Files\x.txt") to a host path.
// Paths under no known root go below the data folder. ".." components are
// dropped, so no device path reaches outside the data folder.
std::filesystem::path toHostPath(const std::wstring& devicePath);

// The host folder of the removable drive a device path lies on, or empty
// for paths on no removable drive.
std::filesystem::path removableRootOf(const std::wstring& devicePath);

}  // namespace platform
