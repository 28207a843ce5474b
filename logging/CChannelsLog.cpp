#include "logging/CChannelsLog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/Clock.h"
#include "core/Failure.h"
#include "core/MessageQueue.h"
#include "core/StringUtil.h"
#include "core/ThreadGuard.h"
#include "logging/LogColumns.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Wait.h"

namespace {

constexpr std::uint32_t batchIntervalMs = 100;
// The writer looks at its drive at least this often, batches or not.
constexpr std::uint32_t writerWakeMs = 100;
constexpr std::uint64_t linesPerWrite = 10000;
// Lines waiting in memory reach the drive at least this often.
constexpr std::uint64_t writeIntervalUs = 1'000'000;
// The free space is looked at when the run starts and then this often: far
// more often than a second of lines can use up the margin below.
constexpr std::uint64_t spaceCheckIntervalUs = 1'000'000;
constexpr std::uint64_t minimumFreeSpace = 20'000'000;
// "Above normal" of the eight thread levels.
constexpr int writerPriority = 248 + 2;

}  // namespace

// Everything one run's writer uses. The writer thread holds it too, so a
// writer that is left behind still finds it.
struct CChannelsLog::Run {
    std::wstring fileName;
    LogFileInfo info;
    LogSettings settings;
    LogFile::StatisticsFormat format;
    platform::File file;
    std::uint64_t openClock = 0;
    platform::SystemTime openTime;
    std::wstring titleLine;
    MessageQueue<Message> queue;
    // Readings posted that the writer has not taken yet.
    std::atomic<std::uint64_t> queuedReadings{0};
    platform::Event stopEvent{platform::Event::Reset::Manual};
    // Set by the writer thread as its last act.
    platform::Event ended{platform::Event::Reset::Manual};
    CalculationFunction::StatisticsSums statistics;

    struct StopRequest {
        std::uint32_t reason = 0;  // 0 none yet
        std::int64_t sinceOpen = 0;  // µs from the file's creation to the stop
    };

    mutable std::mutex lock;  // the status and the stop request
    Status status;
    StopRequest stop;

    void setStatus(const Status& s) {
        std::lock_guard guard(lock);
        status = s;
    }
    Status currentStatus() const {
        std::lock_guard guard(lock);
        return status;
    }
    void requestStop(std::uint32_t reason, std::int64_t sinceOpen) {
        {
            std::lock_guard guard(lock);
            stop = {reason, sinceOpen};
        }
        stopEvent.set();
    }
    StopRequest stopRequest() const {
        std::lock_guard guard(lock);
        return stop;
    }
};

class CChannelsLog::Writer {
public:
    explicit Writer(Run& run) : m_run(run) { this->run(); }

private:
    enum EndCause : std::uint32_t { running = 0, conditionMet = 1, stopRequested = 2, driveEnded = 3 };

    void run();
    void take(std::unique_ptr<Message> message);
    bool takeQueued(bool all);
    bool writeLine(const AmReading& reading);
    void writeFirstReading(const AmReading& reading);
    void watchDrive();
    void updateStatus();
    void writeText();
    void flush();
    void lose();
    std::uint64_t elapsed();
    Status endStatus();
    void finish(const Run::StopRequest& request);

    Run& m_run;
    Clock m_clock;
    bool m_functionsFlag = false;
    LogColumns m_columns;
    std::wstring m_drive;
    std::uint64_t m_startTime = 0;
    std::uint32_t m_end = running;
    bool m_unsynced = false;
    std::uint64_t m_lineCount = 0;
    std::string m_text;
    // The statistics of the lines that reached the file.
    CalculationFunction::StatisticsSums m_written;
    std::uint64_t m_lastFlush = 0;
    std::uint64_t m_lastSpaceCheck = 0;
    bool m_writeFailed = false;
    bool m_driveFull = false;
    bool m_driveRemoved = false;
};

CChannelsLog::FileWriteFailure::FileWriteFailure(std::uint32_t errorCode)
    : std::runtime_error("log file write failed"), m_errorCode(errorCode) {}

CChannelsLog::CChannelsLog(TimerInterface& timers) : m_batchTimer(timers) {
    m_status.statistics = LogFile::emptyStatistics();
}

CChannelsLog::~CChannelsLog() {
    if (isLogging()) stop(stopByUser);
    m_batchTimer.stop();
    // A writer still busy with its drive finishes its file first.
    reapLeftBehind(platform::INFINITE);
}

bool CChannelsLog::open(const LogFileInfo& info, const LogSettings& settings, std::uint32_t activeFunction,
                        const std::wstring& units) {
    if (m_state == logging) return false;
    reapLeftBehind(0);

    auto run = std::make_shared<Run>();
    run->openClock = m_clock.microseconds();
    run->format = {activeFunction, units, LogFile::storedPassFailLimits()};
    run->fileName = info.fileName;
    m_fileName = info.fileName;

    Status status;
    status.remainingSeconds = static_cast<std::int32_t>(settings.duration);
    status.fileName = m_fileName;
    status.statistics = LogFile::emptyStatistics();
    try {
        if (!run->file.open(m_fileName, platform::File::Mode::CreateAlways))
            throw FileWriteFailure(platform::lastError());
        run->statistics.reset();
        run->info = info;
        run->settings = settings;
        run->openTime = platform::localTime();
        const std::string top = LogFile::top(info, LogFile::statisticsBlock(run->statistics.result(), run->format, 0));
        if (!run->file.write(top) || !run->file.flush()) {
            const std::uint32_t error = platform::lastError();
            // A header cut short is no log file.
            run->file.close();
            platform::deleteFile(m_fileName);
            throw FileWriteFailure(error);
        }
    } catch (const FileWriteFailure& failure) {
        platform::debugPrint(L"Log file %s not written: error %u\r\n", m_fileName, failure.errorCode());
        status.writeFailed = 1;
        status.driveFull = failure.errorCode() == platform::ERROR_DISK_FULL;
        m_status = status;
        return false;
    }
    run->titleLine = LogFile::columnTitleLine(info);
    run->setStatus(status);

    m_pending.reset();
    m_dropped = 0;
    m_batchTimer.start([this] { sendBatch(); }, batchIntervalMs, true);
    m_run = run;
    m_thread = core::startThread(L"CL", [run] { threadMain(run); });
    m_state = logging;
    return true;
}

void CChannelsLog::threadMain(const std::shared_ptr<Run>& run) {
    struct EndedOnExit {
        platform::Event& ended;
        ~EndedOnExit() { ended.set(); }
    } endedOnExit{run->ended};
    platform::setCurrentThreadPriority(writerPriority);
    Writer writer(*run);
}

void CChannelsLog::postReading(const AmReading& reading) {
    if (m_state != logging) return;
    if (!m_pending) m_pending = std::make_unique<Message>();
    m_pending->readings.push_back(reading);
}

void CChannelsLog::sendBatch() {
    if (!m_run) return;
    if (m_pending) {
        post(std::move(m_pending));
    } else if (m_run->queue.size() == 0) {
        post(std::make_unique<Message>());  // wakes the writer
    }
}

void CChannelsLog::post(std::unique_ptr<Message> batch) {
    const std::uint64_t n = batch->readings.size();
    if (n > 0 && m_run->queuedReadings.load() + n > m_queueLimit) {
        // The writer is stuck in its drive: memory stays bounded, and the
        // status counts what could not be kept.
        if (m_dropped == 0)
            platform::debugPrint(L"Log writer behind by %u readings: readings dropped\r\n",
                                 static_cast<unsigned>(m_run->queuedReadings.load()));
        m_dropped += n;
        return;
    }
    m_run->queuedReadings += n;
    m_run->queue.write(batch);
}

CChannelsLog::Status CChannelsLog::status() const {
    Status s = m_run ? m_run->currentStatus() : m_status;
    if (m_run) s.droppedReadings = m_dropped;
    s.state = m_state;
    return s;
}

std::int64_t CChannelsLog::sinceOpen(const Run& run) {
    const std::uint64_t now = m_clock.microseconds();
    return now > run.openClock ? static_cast<std::int64_t>(now - run.openClock) : 0;
}

void CChannelsLog::stop(std::uint32_t reason) {
    if (m_state == idle) return;
    m_state = idle;
    m_batchTimer.stop();
    if (reason != stopDiscard && m_pending) post(std::move(m_pending));
    m_pending.reset();
    m_run->requestStop(reason, sinceOpen(*m_run));

    const bool ended = platform::waitOne(&m_run->ended, m_stopTimeoutMs) == platform::WAIT_OBJECT_0;
    m_status = m_run->currentStatus();
    m_status.droppedReadings = m_dropped;
    if (ended) {
        m_thread.join();
    } else {
        // The drive does not answer: the writer keeps its run and finishes
        // the file on its own once the drive answers again.
        platform::debugPrint(L"Log writer still busy with the drive after %u ms; %s is finished when it answers\r\n",
                             m_stopTimeoutMs, m_fileName);
        m_status.done = true;
        m_status.percent = 100;
        m_status.remainingSeconds = 0;
        m_status.finishing = true;
        m_leftBehind.push_back({std::move(m_run), std::move(m_thread)});
    }
    m_run.reset();
}

void CChannelsLog::reapLeftBehind(std::uint32_t waitMs) {
    std::erase_if(m_leftBehind, [waitMs](LeftBehind& writer) {
        if (platform::waitOne(&writer.run->ended, waitMs) != platform::WAIT_OBJECT_0) return false;
        writer.thread.join();
        return true;
    });
}

// The writer thread's run.

void CChannelsLog::Writer::run() {
    m_functionsFlag = m_run.info.functionsFlag;
    LogSettings settings = m_run.settings;
    settings.startTime = &m_startTime;
    m_columns.begin(settings);
    m_drive = LogFile::driveOf(m_run.fileName);
    // Seconds count from the file's creation, whenever this thread got going.
    m_lastFlush = m_run.openClock;

    try {
        watchDrive();
        while (m_end == running) {
            const std::uint32_t woken = VERIFY_WAIT_RESULT(
                platform::waitAny({&m_run.stopEvent, m_run.queue.readHandle()}, writerWakeMs));
            if (woken == platform::WAIT_OBJECT_0) {
                // What was posted before the stop is written, unless the file goes.
                if (m_run.stopRequest().reason != stopDiscard) takeQueued(true);
                if (m_end == running) m_end = stopRequested;
                break;
            }
            takeQueued(false);
            if (m_end != running) break;
            if (m_clock.microseconds() - m_lastFlush >= writeIntervalUs) flush();
            watchDrive();
            updateStatus();
        }
        if (!m_driveRemoved) flush();
    } catch (const FileWriteFailure& failure) {
        m_writeFailed = true;
        m_driveFull = failure.errorCode() == platform::ERROR_DISK_FULL ||
                      failure.errorCode() == platform::ERROR_HANDLE_DISK_FULL;
        m_driveRemoved = !platform::drivePresent(m_drive);
        lose();
    }
    const Status ended = endStatus();
    m_run.setStatus(ended);

    // The file is finished when the Brain stops the run, which may still discard it.
    VERIFY_WAIT_RESULT(platform::waitOne(&m_run.stopEvent, platform::INFINITE));
    finish(m_run.stopRequest());
    m_run.setStatus(ended);
}

bool CChannelsLog::Writer::takeQueued(bool all) {
    bool took = false;
    while (m_end == running || m_end == stopRequested) {
        std::unique_ptr<Message> message = m_run.queue.read();
        if (!message) break;
        take(std::move(message));
        took = true;
        if (!all) break;
    }
    return took;
}

void CChannelsLog::Writer::take(std::unique_ptr<Message> message) {
    m_run.queuedReadings -= message->readings.size();
    for (const AmReading& reading : message->readings) {
        if (m_run.settings.firstReadingPending) {
            m_startTime = reading.time;
            writeFirstReading(reading);
            m_run.settings.firstReadingPending = false;
        }
        if (!writeLine(reading)) break;
    }
}

void CChannelsLog::Writer::writeFirstReading(const AmReading& reading) {
    m_text += LogFile::firstReadingLine(reading.time, m_run.openClock, m_run.openTime);
    m_text += StringUtil::toUtf8(m_run.titleLine);
}

bool CChannelsLog::Writer::writeLine(const AmReading& reading) {
    const std::size_t lineStart = m_text.size();
    LogFile::appendTimeStamp(m_text, static_cast<std::int64_t>(reading.time - m_startTime));
    m_text += '\t';
    const std::size_t columnsStart = m_text.size();
    const bool met = m_columns.write(m_text, reading, m_functionsFlag) == LogColumns::stopConditionMet;
    if (m_text.find_first_not_of(" \t", columnsStart) == std::string::npos) {
        m_text.resize(lineStart);  // not sampled: no line, no trace in the statistics
    } else {
        m_run.statistics.add(reading.value, reading.status);
        ++m_lineCount;
        m_text += "\r\n";
        if (m_lineCount % linesPerWrite == 0) writeText();
    }
    if (met) m_end = conditionMet;
    return !met;
}

// A drive that went (or took the file with it) ends the run at once; one
// running short ends it before a write can fail.
void CChannelsLog::Writer::watchDrive() {
    if (!platform::drivePresent(m_drive) || !platform::pathExists(m_run.fileName)) {
        platform::debugPrint(L"Log drive removed while logging %s\r\n", m_run.fileName);
        m_driveRemoved = true;
        m_end = driveEnded;
        lose();
        return;
    }
    const std::uint64_t now = m_clock.microseconds();
    if (m_lastSpaceCheck != 0 && now - m_lastSpaceCheck < spaceCheckIntervalUs) return;
    m_lastSpaceCheck = now == 0 ? 1 : now;
    const std::optional<platform::DiskSpace> space = platform::diskFreeSpace(m_drive);
    if (!space || space->total < space->freeToCaller || space->freeToCaller < minimumFreeSpace + m_text.size()) {
        m_driveFull = true;
        m_end = driveEnded;
    }
}

// The lines still in memory cannot reach the file: the statistics are those
// of what it holds.
void CChannelsLog::Writer::lose() {
    m_text.clear();
    m_run.statistics = m_written;
}

std::uint64_t CChannelsLog::Writer::elapsed() {
    if (m_run.settings.firstReadingPending) return 0;
    const std::uint64_t now = m_clock.microseconds();
    return now > m_startTime ? now - m_startTime : 0;
}

void CChannelsLog::Writer::updateStatus() {
    Status s;
    s.percent = std::min<std::uint32_t>(m_columns.percent(), 100);
    s.done = s.percent >= 100;
    s.elapsed = elapsed();
    s.remainingSeconds =
        s.done ? 0 : static_cast<std::int32_t>(std::int64_t{m_run.settings.duration} -
                                               static_cast<std::int64_t>(s.elapsed / 1'000'000));
    s.fileName = m_run.fileName;
    s.statistics = m_run.statistics.result();
    m_run.setStatus(s);
}

CChannelsLog::Status CChannelsLog::Writer::endStatus() {
    Status s;
    s.done = true;
    s.percent = 100;
    s.remainingSeconds = 0;
    s.elapsed = elapsed();
    s.fileName = m_run.fileName;
    s.statistics = m_run.statistics.result();
    s.writeFailed = m_writeFailed ? 1 : 0;
    s.driveFull = m_driveFull;
    s.driveRemoved = m_driveRemoved;
    return s;
}

// Closes the file, then deletes it or writes its final statistics: a file
// cut back after a failed write gets the statistics of the lines it holds.
void CChannelsLog::Writer::finish(const Run::StopRequest& request) {
    m_run.file.close();
    if (m_driveRemoved) return;  // another drive may hold a file of that name now
    if (request.reason == stopDiscard) {
        platform::deleteFile(m_run.fileName);
        // Said, so that a file gone from the drive can be told from a lost one.
        platform::debugPrint(L"Log file %s discarded\r\n", m_run.fileName);
    } else {
        LogFile::rewriteStatistics(
            m_run.fileName, LogFile::statisticsBlock(m_run.statistics.result(), m_run.format, request.sinceOpen));
    }
}

// A write that fails midway is cut back to the last whole line.
void CChannelsLog::Writer::writeText() {
    if (m_text.empty()) return;
    const std::uint64_t at = m_run.file.position();
    if (!m_run.file.write(m_text)) {
        const std::uint32_t error = platform::lastError();
        m_run.file.truncate(at);
        throw FileWriteFailure(error);
    }
    m_text.clear();
    m_written = m_run.statistics;
    m_unsynced = true;
}

// What is written so far reaches the drive itself, so a crash or a pulled
// drive loses at most about a second of readings.
void CChannelsLog::Writer::flush() {
    m_lastFlush = m_clock.microseconds();
    writeText();
    if (!m_unsynced) return;
    if (!m_run.file.flush()) throw FileWriteFailure(platform::lastError());
    m_unsynced = false;
}
