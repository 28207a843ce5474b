#pragma once
// Firmware images for the upgrade tests, in a data folder of the test's own
// whose "\windows" folder the upgrader searches.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "sim/FirmwareImage.h"
#include "tests/support/LpmProcess.h"

class ImageFolder {
public:
    ImageFolder() : m_previous(platform::dataFolder()) {
        platform::setDataFolder(m_folder.path());
        std::filesystem::create_directories(windows());
    }
    ~ImageFolder() { platform::setDataFolder(m_previous); }
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

    std::filesystem::path windows() const { return m_folder.path() / "windows"; }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(windows() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    lpmtest::TempFolder m_folder;
    std::filesystem::path m_previous;
};
