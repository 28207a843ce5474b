#pragma once
// The data logger: writes one log file at a time. The Brain opens it, hands
// it the readings to log, polls its status and stops it. The file is written
// by a thread of its own, "CL", so that a slow flash drive never holds up
// the Brain thread: readings are collected into batches on the Brain thread
// and posted every 100 ms; the writer formats the lines, keeps the
// statistics and watches the free space of the drive.
//
// Everything a run's writer touches belongs to that run, so that a writer
// stuck in a failing drive can be left behind when it does not end in time:
// stop never waits for it without bound.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CalculationFunction.h"
#include "core/Clock.h"
#include "logging/LogFile.h"
#include "logging/LogSettings.h"
#include "core/Timer.h"
#include "platform/Thread.h"
#include "sensor/AmReading.h"

class CChannelsLog {
public:
    enum State : std::uint32_t { idle = 0, logging = 1 };
    enum StopReason : std::uint32_t { stopByUser = 1, stopDiscard = 2 };

    // A batch of readings on its way to the writer.
    struct Message {
        std::vector<AmReading> readings;
    };

    struct Status {
        bool done = false;
        std::uint32_t percent = 0;  // 0..100
        std::int32_t remainingSeconds = 0;
        std::uint64_t elapsed = 0;  // µs since the first reading
        std::wstring fileName;
        CalculationFunction::Statistics statistics{};
        std::uint32_t writeFailed = 0;  // 1 after a failed write
        // The run ended because the drive ran short of space.
        bool driveFull = false;
        // The logger's state when the status was taken (status() fills it).
        std::uint32_t state = idle;
    };

    // Creating or writing the file failed; carries the platform error code.
    class FileWriteFailure : public std::runtime_error {
    public:
        explicit FileWriteFailure(std::uint32_t errorCode);
        std::uint32_t errorCode() const { return m_errorCode; }

    private:
        std::uint32_t m_errorCode;
    };

    explicit CChannelsLog(TimerInterface& timers);
    ~CChannelsLog();
    CChannelsLog(const CChannelsLog&) = delete;
    CChannelsLog& operator=(const CChannelsLog&) = delete;

    // Creates the file, writes its top and starts the writer. False while
    // logging, or when the file could not be made (the status then says so).
    bool open(const LogFileInfo& info, const LogSettings& settings, std::uint32_t activeFunction,
              const std::wstring& units);
    // Collects a reading for the next batch (while logging).
    void postReading(const AmReading& reading);
    // The batch timer: hands the collected readings to the writer, and wakes
    // it even when there are none.
    void sendBatch();
    bool isLogging() const { return m_state == logging; }
    Status status() const;
    // Ends logging. stopDiscard deletes the file; any other reason keeps it
    // and writes its final statistics.
    void stop(std::uint32_t reason);

    // How long stop waits for the writer to end before leaving it behind.
    static constexpr std::uint32_t defaultStopTimeoutMs = 5000;
    void setStopTimeoutMs(std::uint32_t ms) { m_stopTimeoutMs = ms; }

private:
    struct Run;
    class Writer;
    struct LeftBehind {
        std::shared_ptr<Run> run;
        platform::Thread thread;
    };

    static void threadMain(const std::shared_ptr<Run>& run);
    std::string statisticsBlock(const Run& run);
    void reapLeftBehind(std::uint32_t waitMs);

    std::wstring m_fileName;
    std::uint32_t m_state = idle;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<Message> m_pending;
    platform::Thread m_thread;
    Status m_status;  // the status while no run is open
    Clock m_clock;
    Timer m_batchTimer;
    std::uint32_t m_stopTimeoutMs = defaultStopTimeoutMs;
    std::vector<LeftBehind> m_leftBehind;
};
