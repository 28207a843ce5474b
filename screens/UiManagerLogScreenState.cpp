/*
 * Turns a log's settings and status into the parameters a logging screen sends, and holds no state
 * of its own. A running log needs the controls and the progress; an ended one needs the summary,
 * the controls with their other captions, and the overlay chosen by endOverlay. The running count
 * and the final total both come from readingsLogged, so they agree.
 */
#include "screens/UiManagerLogScreenState.h"

#include <boost/format.hpp>

#include "core/ElapsedTime.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace LogScreen {

namespace {

namespace P = Ui::Params::Logging;

std::wstring text(std::uint32_t id) { return StringManager::getString(id); }

// What the file's statistics footer writes after "Total:".
std::uint64_t readingsLogged(const CChannelsLog::Status& s) { return s.statistics.count + s.statistics.overrangeCount; }

}  // namespace

std::optional<Ui::UiString> stopModeText(const LogSettings& settings) {
    switch (settings.stopMode) {
    case LogSettings::stopManually: return Ui::UiString(text(Strings::Manually));
    case LogSettings::stopAfterDuration: {
        // Seconds become a clock text: 3725 gives 01:02:05. Two digits are the least width, so
        // 360000 seconds show as 100:00:00.
        const std::uint32_t d = settings.duration;
        const std::wstring clock = (boost::wformat(L"%02d:%02d:%02d") % (d / 3600) % (d % 3600 / 60) % (d % 60)).str();
        return Ui::UiString((boost::wformat(text(Strings::After)) % clock).str());
    }
    case LogSettings::stopAfterReadings:
        return Ui::UiString((boost::wformat(text(Strings::AtReadings)) % settings.numberOfReadings).str());
    default: return std::nullopt;
    }
}

// The command is the same in both states and only the captions change; the screen that owns the
// command decides whether a press starts or stops.
void addControls(std::vector<Ui::ScreenParamValue>& params, bool logging, std::uint32_t startStopCommand) {
    params.push_back(P::StartStopCommand.value(Ui::Command(text(logging ? Strings::Stop : Strings::Start), startStopCommand)));
    params.push_back(P::AbortExitCaption.value(text(logging ? Strings::Abort : Strings::Exit)));
}

void addProgress(std::vector<Ui::ScreenParamValue>& params, const CChannelsLog::Status& status) {
    params.push_back(P::ElapsedTime.value(formatElapsedTime(static_cast<std::int64_t>(status.elapsed))));
    params.push_back(P::Readings.value((boost::wformat(L"%d") % readingsLogged(status)).str()));
}

void addSummary(std::vector<Ui::ScreenParamValue>& params, const CChannelsLog::Status& status,
                UiManagerMeasurementScreenState& screen) {
    const CalculationFunction::Statistics& s = status.statistics;
    const auto reading = [&](double value) {
        return Ui::UiString(
            screen.formatReading(value, UiManagerMeasurementScreenState::atLeastRangeExponent).toString());
    };
    params.push_back(P::DiskFullError.value(status.driveFull));
    // A full drive is reported by its own flag alone, so that one cause does not show as two
    // errors.
    params.push_back(P::WriteFailed.value(status.writeFailed != 0 && !status.driveFull));
    params.push_back(P::FileUnfinished.value(status.finishing));
    params.push_back(P::LoggedToFile.value((boost::wformat(text(Strings::LoggedReadingsTo)) % status.fileName).str()));
    // The total includes the over-range readings: 97 counted and 3 over range give 100 here and 3
    // in the next text.
    params.push_back(P::TotalReadings.value((boost::wformat(text(Strings::TotalReadings)) % readingsLogged(status)).str()));
    params.push_back(P::OverValue.value(
        (boost::wformat(text(Strings::NumberOfOverrange)) % (boost::wformat(L"%d") % s.overrangeCount).str()).str()));
    params.push_back(P::MinValue.value(reading(s.minimum)));
    params.push_back(P::MaxValue.value(reading(s.maximum)));
    params.push_back(P::AverageValue.value(reading(s.mean)));
    params.push_back(P::StdValue.value(reading(s.standardDeviation)));
}

// Only a removed drive replaces the summary. A full drive or a failed write still ends with it, as
// the summary carries the flags for both.
Ui::Screen endOverlay(const CChannelsLog::Status& status) {
    return status.driveRemoved ? Ui::Screens::logDiskOnKeyDisconnected : Ui::Screens::logFinished;
}

}  // namespace LogScreen
