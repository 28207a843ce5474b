// The analog-module driver layer: the four control codes reach the link
// plugged in behind "ANM0:", the power line reaches the module, and without
// a plugged link the simulated module answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/AnmDriver.h"
#include "platform/FakeBoard.h"
#include "platform/LastError.h"
#include "platform/Paths.h"
#include "tests/sensor/FakeModuleLink.h"

namespace {

TEST(AnmDriver, ControlCodesReachThePluggedLink) {
    platform::FakeBoard board;
    auto link = std::make_shared<FakeModuleLink>();
    // The link must be plugged in before the open below, and the test keeps its own shared pointer
    // to script answers and read the call log.
    platform::AnalogModuleLinkScope plugged(link);
    anm::DriverHandle driver = anm::openAnalogModule();
    ASSERT_TRUE(driver);
    EXPECT_EQ(anm::getStreamingReadyEvent(driver.get()), &link->streamingReadyEvent());

    EXPECT_TRUE(setDriverMode(driver.get(), 1));
    EXPECT_TRUE(setDriverMode(driver.get(), 0));

    link->answers["$VE\n"] = "@*SA1.05\n";
    char buffer[anm::bufferSize];
    // Starts at a value no answer here has, so a transaction that left the count unwritten would
    // be noticed.
    std::uint32_t n = 99;
    ASSERT_TRUE(anm::transact(driver.get(), "$VE\n", 4, buffer, n));
    EXPECT_EQ(std::string(buffer, n), "@*SA1.05\n");

    // Nothing waiting is a read of 0 bytes; an answer never exceeds the buffer.
    ASSERT_TRUE(anm::readStreamData(driver.get(), buffer, n));
    EXPECT_EQ(n, 0u);
    // 3000 bytes are more than the buffer takes, so the count must stop at bufferSize; raising
    // that constant above 3000 would break this check.
    link->scriptStreamRead({true, std::string(3000, 'x')});
    ASSERT_TRUE(anm::readStreamData(driver.get(), buffer, n));
    EXPECT_EQ(n, anm::bufferSize);

    // The count still holds bufferSize from the read above, so the 0 expected below shows that a
    // failed transaction resets it.
    link->scriptTransaction(FakeModuleLink::noAnswer(platform::ERROR_TIMEOUT));
    EXPECT_FALSE(anm::transact(driver.get(), "$VE\n", 4, buffer, n));
    EXPECT_EQ(platform::lastError(), platform::ERROR_TIMEOUT);
    EXPECT_EQ(n, 0u);

    // An unknown control code and a null handle each fail with their own error, and neither leaves
    // an entry in the link's log checked below.
    EXPECT_FALSE(driver->ioControl(0x9C402EF0, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(platform::lastError(), platform::ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(anm::transact(nullptr, "$VE\n", 4, buffer, n));
    EXPECT_EQ(platform::lastError(), platform::ERROR_INVALID_HANDLE);

    // The log is compared whole and in order: the transaction that timed out is listed, since it
    // did reach the link.
    EXPECT_EQ(link->calls(), (std::vector<std::string>{"stream 1", "stream 0", "transact $VE\n", "read", "read",
                                                       "transact $VE\n"}));
}

TEST(AnmDriver, TheBoardPowersTheModuleBehindTheDriver) {
    platform::FakeBoard board;
    auto link = std::make_shared<FakeModuleLink>();
    platform::AnalogModuleLinkScope plugged(link);
    auto driver = anm::openAnalogModule();
    board.setAnalogModulePower(true);
    board.setAnalogModulePower(false);
    // Opening with the power off sends nothing to the link; only the two switches appear.
    EXPECT_EQ(link->calls(), (std::vector<std::string>{"power 1", "power 0"}));

    // A module opened while the board powers it is switched on at once.
    board.setAnalogModulePower(true);
    // This link is plugged in after the power came on, so its first entry can only come from the
    // opening. It must also follow the later switch-off.
    auto later = std::make_shared<FakeModuleLink>();
    platform::AnalogModuleLinkScope pluggedLater(later);
    auto second = anm::openAnalogModule();
    EXPECT_EQ(later->calls(), (std::vector<std::string>{"power 1"}));
    board.setAnalogModulePower(false);
    EXPECT_EQ(later->calls(), (std::vector<std::string>{"power 1", "power 0"}));
}

TEST(AnmDriver, TheSimulatedModuleAnswersByDefault) {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string. The data folder is set before the module is opened, which keeps its file out of any
    // real folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "lpm-anm-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    platform::setDataFolder(folder);
    platform::FakeBoard board;
    {
        auto driver = anm::openAnalogModule();
        ASSERT_TRUE(driver);
        char buffer[anm::bufferSize];
        std::uint32_t n = 0;
        // No link is plugged in here, so the simulated module replies; it follows the board's
        // power line and gives no answer until that is on.
        EXPECT_FALSE(anm::transact(driver.get(), "$VE\n", 4, buffer, n));  // still off
        board.setAnalogModulePower(true);
        ASSERT_TRUE(anm::transact(driver.get(), "$VE\n", 4, buffer, n));
        EXPECT_EQ(std::string(buffer, n), "@*SA1.05\n");
        // A second opening reaches the same module.
        auto second = anm::openAnalogModule();
        ASSERT_TRUE(anm::transact(second.get(), "$HC S\n", 6, buffer, n));
        EXPECT_EQ(std::string(buffer, n), "@*\n");
        board.setAnalogModulePower(false);
    }
    // Both handles are closed by the end of the block above, so the state file is looked for, and
    // the folder removed, with no driver still open.
    EXPECT_TRUE(std::filesystem::exists(folder / "analog-module.json"));
    std::filesystem::remove_all(folder);
}

}  // namespace
