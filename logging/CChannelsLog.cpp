#include "logging/CChannelsLog.h"

#include <algorithm>
#include <mutex>

#include "core/Clock.h"
#include "core/Failure.h"
#include "logging/LogColumns.h"
#include "core/MessageQueue.h"
#include "core/StringUtil.h"
#include "core/ThreadGuard.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Wait.h"

namespace {

constexpr std::uint32_t batchIntervalMs = 100;
constexpr std::uint64_t linesPerWrite = 10000;
// Lines waiting in memory reach the drive at least this often.
constexpr std::uint64_t writeIntervalUs = 1'000'000;
constexpr std::uint32_t wakesPerSpaceCheck = 1000;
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
    platform::Event stopEvent{platform::Event::Reset::Manual};
    // Set by the writer thread as its last act.
    platform::Event ended{platform::Event::Reset::Manual};
    CalculationFunction::StatisticsSums statistics;

    mutable std::mutex statusLock;
    Status status;

    void setStatus(const Status& s) {
        std::lock_guard lock(statusLock);
        status = s;
    }
    Status currentStatus() const {
        std::lock_guard lock(statusLock);
        return status;
    }
};

class CChannelsLog::Writer {
public:
    enum StopReason : std::uint32_t { running = 0, conditionMet = 1, stopRequested = 2 };

    explicit Writer(Run& run) : m_run(run) { this->run(); }

private:
    void run();
    void writeBatch();
    bool writeLine(const AmReading& reading);
    void writeFirstReading(const AmReading& reading);
    void updateStatus();
    void writeText();
    void flush();
    bool spaceLeft(const std::wstring& drive);
    std::uint64_t elapsed();
    void endStatus(bool writeFailed);

    Run& m_run;
    Clock m_clock;
    Message m_batch;
    bool m_functionsFlag = false;
    LogColumns m_columns;
    std::uint64_t m_startTime = 0;
    std::uint32_t m_stopReason = running;
    bool m_unsynced = false;
    std::uint64_t m_lineCount = 0;
    std::uint32_t m_wakeCount = 0;
    std::string m_text;
    std::uint64_t m_lastFlush = 0;
    bool m_driveFull = false;
};

CChannelsLog::FileWriteFailure::FileWriteFailure(std::uint32_t errorCode)
    : std::runtime_error("log file write failed"), m_errorCode(errorCode) {}

CChannelsLog::CChannelsLog(TimerInterface& timers) : m_batchTimer(timers) {
    m_status.statistics = LogFile::emptyStatistics();
}

CChannelsLog::~CChannelsLog() {
    if (isLogging()) stop(stopByUser);
    m_batchTimer.stop();
    reapLeftBehind(m_stopTimeoutMs);
    for (LeftBehind& writer : m_leftBehind) writer.thread.detach();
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
        if (!run->file.write(LogFile::top(info, statisticsBlock(*run))) || !run->file.flush())
            throw FileWriteFailure(platform::lastError());
    } catch (const FileWriteFailure& failure) {
        platform::debugPrint(L"Log file %s not written: error %u\r\n", m_fileName, failure.errorCode());
        status.writeFailed = 1;
        m_status = status;
        return false;
    }
    run->titleLine = LogFile::columnTitleLine(info);
    run->setStatus(status);

    m_pending.reset();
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
    std::unique_ptr<Message> batch = m_pending ? std::move(m_pending) : std::make_unique<Message>();
    m_run->queue.write(batch);
}

CChannelsLog::Status CChannelsLog::status() const {
    Status s = m_run ? m_run->currentStatus() : m_status;
    s.state = m_state;
    return s;
}

void CChannelsLog::stop(std::uint32_t reason) {
    if (m_state == idle) return;
    m_state = idle;
    m_run->stopEvent.set();
    const bool ended = platform::waitOne(&m_run->ended, m_stopTimeoutMs) == platform::WAIT_OBJECT_0;
    m_batchTimer.stop();
    m_pending.reset();

    if (!ended) {
        // The writer hangs in the drive: it keeps its run and ends on its
        // own if the drive ever answers; the file is left as it is.
        platform::debugPrint(L"Log writer did not end within %u ms; %s left as it is\r\n", m_stopTimeoutMs,
                             m_fileName);
        m_status = m_run->currentStatus();
        m_status.done = true;
        m_status.percent = 100;
        m_status.remainingSeconds = 0;
        m_status.writeFailed = 1;
        m_leftBehind.push_back({std::move(m_run), std::move(m_thread)});
        return;
    }

    m_thread.join();
    while (m_run->queue.read()) {
    }
    m_run->file.flush();
    m_run->file.close();
    m_status = m_run->currentStatus();
    if (reason == stopDiscard) {
        platform::deleteFile(m_fileName);
    } else if (!m_status.writeFailed) {
        LogFile::rewriteStatistics(m_fileName, statisticsBlock(*m_run));
    }
    m_run.reset();
}

std::string CChannelsLog::statisticsBlock(const Run& run) {
    const std::uint64_t now = m_clock.microseconds();
    const std::uint64_t sinceOpen = now > run.openClock ? now - run.openClock : 0;
    return LogFile::statisticsBlock(run.statistics.result(), run.format, static_cast<std::int64_t>(sinceOpen));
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
    const std::wstring drive = LogFile::logDrive();
    m_lastFlush = m_clock.microseconds();

    try {
        while (m_stopReason == running) {
            const std::uint32_t woken = VERIFY_WAIT_RESULT(
                platform::waitAny({&m_run.stopEvent, m_run.queue.readHandle()}, platform::INFINITE));
            if (woken == platform::WAIT_OBJECT_0) m_stopReason = stopRequested;

            m_batch.readings.clear();
            if (std::unique_ptr<Message> message = m_run.queue.read()) m_batch.readings.swap(message->readings);
            writeBatch();
            if (m_clock.microseconds() - m_lastFlush >= writeIntervalUs) flush();
            updateStatus();

            if (++m_wakeCount > wakesPerSpaceCheck) {
                m_wakeCount = 0;
                if (!spaceLeft(drive)) {
                    m_driveFull = true;
                    break;
                }
            }
        }
        flush();
        endStatus(false);
    } catch (const FileWriteFailure&) {
        endStatus(true);
    }
}

void CChannelsLog::Writer::writeBatch() {
    for (const AmReading& reading : m_batch.readings) {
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
    if (m_columns.write(m_text, reading, m_functionsFlag) == LogColumns::stopConditionMet) m_stopReason = conditionMet;
    if (m_text.find_first_not_of(" \t", columnsStart) == std::string::npos) {
        m_text.resize(lineStart);  // not sampled: no line, no trace in the statistics
    } else {
        m_run.statistics.add(reading.value, reading.status);
        ++m_lineCount;
        m_text += "\r\n";
        if (m_lineCount % linesPerWrite == 0) writeText();
    }
    return m_stopReason != conditionMet;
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

void CChannelsLog::Writer::endStatus(bool writeFailed) {
    Status s;
    s.done = true;
    s.percent = 100;
    s.remainingSeconds = 0;
    s.elapsed = elapsed();
    s.fileName = m_run.fileName;
    s.statistics = m_run.statistics.result();
    s.writeFailed = writeFailed ? 1 : 0;
    s.driveFull = m_driveFull;
    m_run.setStatus(s);
}

void CChannelsLog::Writer::writeText() {
    if (m_text.empty()) return;
    if (!m_run.file.write(m_text)) throw FileWriteFailure(platform::lastError());
    m_text.clear();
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

bool CChannelsLog::Writer::spaceLeft(const std::wstring& drive) {
    const std::optional<platform::DiskSpace> space = platform::diskFreeSpace(drive);
    if (!space || space->total < space->freeToCaller) return false;
    return space->freeToCaller >= minimumFreeSpace + m_text.size();
}
