#pragma once
// The logging variant of a reading screen: everything of the reading screen
// `Base`, shown with the view `screen`, and the log's controls: Stop/Start,
// Abort/Exit, how the log stops, the time and the readings logged (every
// second), and at the end the summary overlay "LogFinished" with the file's
// name and statistics. The screen opens the log when it is shown; leaving
// it while the log runs stops the log once and discards its file.

#include <cstdint>
#include <optional>
#include <vector>

#include "logging/CChannelsLog.h"
#include "logging/LogSettings.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerMeasurementScreenState.h"

namespace LogScreen {

// How the stored settings stop the log; empty for a stop mode the table lacks.
std::optional<Ui::UiString> stopModeText(const LogSettings& settings);
// The soft keys' parameters while logging ("Stop", "Abort") or after ("Start", "Exit").
void addControls(std::vector<Ui::ScreenParamValue>& params, bool logging, std::uint32_t startStopCommand);
// The once-a-second parameters: the time and the readings logged.
void addProgress(std::vector<Ui::ScreenParamValue>& params, const CChannelsLog::Status& status);
// The summary of an ended log, its statistics as the screen formats readings.
void addSummary(std::vector<Ui::ScreenParamValue>& params, const CChannelsLog::Status& status,
                UiManagerMeasurementScreenState& screen);
// The overlay that ends a log: the summary, or, when the drive went, the
// one that says there is no drive.
Ui::Screen endOverlay(const CChannelsLog::Status& status);

}  // namespace LogScreen

template <typename Base, Ui::Screen screen>
class UiManagerLogScreenState : public Base {
public:
    explicit UiManagerLogScreenState(UiManager& manager) : Base(manager) {
        m_startStopCommand = this->addCommand([this] { startStop(); });
    }

    void exit() override {
        if (m_logging) {
            m_logging = false;
            this->out().stopLogging(CChannelsLog::stopDiscard);
        }
        Base::exit();
    }

    void show() override {
        this->refreshExponents();
        std::vector<Ui::ScreenParamValue> params;
        this->addScreenParams(params);
        LogScreen::addControls(params, true, m_startStopCommand);
        if (auto text = LogScreen::stopModeText(this->out().logSettings()))
            params.push_back(Ui::Params::Logging::StopMode.value(*text));
        if (!this->out().startLogging()) {
            // Nothing to log to: the overlay says so, and only a new screen leaves it.
            this->showScreen(std::make_unique<ToUiModule::SetOverlayView>(Ui::Screens::logDiskOnKeyDisconnected));
            return;
        }
        this->showScreen(std::make_unique<ToUiModule::SetScreen>(screen, std::move(params)));
    }

    void logStatusUpdated(CChannelsLog::Status status) override {
        // Reports after this screen stopped the log (its exit's final one too) change nothing.
        if (!m_logging) return;
        std::vector<Ui::ScreenParamValue> progress;
        LogScreen::addProgress(progress, status);
        this->updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(progress)));
        if (status.state != CChannelsLog::idle) return;
        this->out().stopMeasurement();
        m_logging = false;
        std::vector<Ui::ScreenParamValue> summary;
        LogScreen::addSummary(summary, status, *this);
        LogScreen::addControls(summary, false, m_startStopCommand);
        this->updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(summary)));
        this->showScreen(std::make_unique<ToUiModule::SetOverlayView>(LogScreen::endOverlay(status)));
    }

    bool logging() const { return m_logging; }

private:
    void startStop() {
        std::vector<Ui::ScreenParamValue> params;
        if (!m_logging) {
            m_logging = true;
            LogScreen::addControls(params, true, m_startStopCommand);
            // The ended log's time and count go with it.
            LogScreen::addProgress(params, CChannelsLog::Status{});
            if (!this->out().startLogging()) {
                this->showScreen(std::make_unique<ToUiModule::SetOverlayView>(Ui::Screens::logDiskOnKeyDisconnected));
                return;
            }
            this->out().startMeasurement(1);
            this->resetGraph();
        } else {
            // The Brain reports the final status before this returns: the summary shows at once.
            this->out().stopLogging(CChannelsLog::stopByUser);
        }
        if (!params.empty()) this->updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
    }

    bool m_logging = true;
    std::uint32_t m_startStopCommand = 0;
};
