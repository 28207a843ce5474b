#pragma once
// The data logger: writes one log file at a time. The Brain opens it, hands
// it the readings to log, polls its status and stops it. The file is written
// by a thread of its own, "CL", so that a slow flash drive never holds up
// the Brain thread: readings are collected into batches on the Brain thread
// and posted every 100 ms; the writer formats the lines, keeps the
// statistics and watches the drive (its free space, and whether it is still
// there).
//
// Everything a run's writer touches belongs to that run, and the writer
// finishes its own file (the final statistics, or the deletion of a
// discarded one): stop waits for it only a short time, and a writer stuck
// in a drive that does not answer finishes the file on its own when the
// drive answers again.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CalculationFunction.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "logging/LogFile.h"
#include "logging/LogSettings.h"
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
        // Of the lines in the file (when a write failed or the drive went,
        // of the lines that reached it).
        CalculationFunction::Statistics statistics{};
        std::uint32_t writeFailed = 0;  // 1 after a failed write
        // The run ended because the drive ran short of space.
        bool driveFull = false;
        // The run ended because the drive (or the file) went away.
        bool driveRemoved = false;
        // The stop returned before the writer had finished the file (the
        // drive did not answer in time); the writer finishes it when the
        // drive answers again.
        bool finishing = false;
        // Readings the writer could not take in time (a drive that stalls).
        std::uint64_t droppedReadings = 0;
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
    // it when it has nothing else to do.
    void sendBatch();
    bool isLogging() const { return m_state == logging; }
    Status status() const;
    // Ends logging; what was posted before is written. stopDiscard deletes
    // the file; any other reason keeps it and writes its final statistics.
    void stop(std::uint32_t reason);

    // How long stop waits for the writer to finish the file.
    static constexpr std::uint32_t defaultStopTimeoutMs = 300;
    void setStopTimeoutMs(std::uint32_t ms) { m_stopTimeoutMs = ms; }
    // Readings that may wait for the writer; a batch beyond is dropped and counted.
    static constexpr std::uint64_t defaultQueueLimit = 200'000;
    void setQueueLimit(std::uint64_t readings) { m_queueLimit = readings; }

private:
    struct Run;
    class Writer;
    struct LeftBehind {
        std::shared_ptr<Run> run;
        platform::Thread thread;
    };

    static void threadMain(const std::shared_ptr<Run>& run);
    std::int64_t sinceOpen(const Run& run);
    void post(std::unique_ptr<Message> batch);
    void reapLeftBehind(std::uint32_t waitMs);

    std::wstring m_fileName;
    std::uint32_t m_state = idle;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<Message> m_pending;
    platform::Thread m_thread;
    Status m_status;  // the status while no run is open
    std::uint64_t m_dropped = 0;
    Clock m_clock;
    Timer m_batchTimer;
    std::uint32_t m_stopTimeoutMs = defaultStopTimeoutMs;
    std::uint64_t m_queueLimit = defaultQueueLimit;
    std::vector<LeftBehind> m_leftBehind;
};
