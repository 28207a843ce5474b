/*
 * Lists the log files of the log folder and shows the header summary of the selected one. Showing
 * the screen fills m_files and selects the first file; the view then writes its selection into
 * m_selectedFileIndex, and each change sends the summary of the file now selected. Headers are
 * read when first needed and kept in m_headers under the file's index. Open passes the selected
 * file's path to the viewer screen.
 */
#include "screens/UiManagerLogFilesScreenState.h"

#include <algorithm>
#include <boost/format.hpp>

#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "core/StringUtil.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerLogFileViewerScreenState.h"

namespace {

namespace P = Ui::Params::LogFiles;

std::wstring filled(std::uint32_t id, const std::wstring& value) {
    return (boost::wformat(StringManager::getString(id)) % value).str();
}

}  // namespace

UiManagerLogFilesScreenState::UiManagerLogFilesScreenState(UiManager& manager)
    : State(manager, UiManager::InternalScreen) {}

UiManagerLogFilesScreenState::~UiManagerLogFilesScreenState() = default;

void UiManagerLogFilesScreenState::show() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    params.push_back(P::CantMeasure.value(out().settings().measuringMode == nullptr));
    // Without a log folder the overlay is sent instead of the list, and the parameters gathered so
    // far are dropped.
    if (!out().logFolder(m_folder)) {
        showScreen(std::make_unique<ToUiModule::SetOverlayView>(Ui::Screens::logDiskOnKeyDisconnected));
        return;
    }
    const std::vector<std::wstring> files = out().logFiles();
    m_files.assign(files.begin(), files.end());
    // The kept headers are found by index and not by name, so they must go when the list is
    // replaced; otherwise index 2 could show the summary of a file that used to stand there.
    m_headers.clear();
    params.push_back(P::Files.value(boost::container::vector<Ui::UiString>(m_files.begin(), m_files.end())));
    // Must be reset before addFileParams runs, since that reads the header of whichever file is
    // selected.
    m_selectedFileIndex = 0;
    if (!m_files.empty()) addFileParams(params);
    params.push_back(P::FilesFoundValue.value((boost::wformat(L"%d") % m_files.size()).str()));
    params.push_back(P::ReadingsPlaceholder.value(std::wstring(L"-88.88WW/cm\u00B2")));
    params.push_back(bind(P::SelectedFileIndex, m_selectedFileIndex));
    params.push_back(P::OpenFile.value(Ui::Command(L"", addCommand([this] { openFile(); }))));
    params.push_back(P::HasFiles.value(!m_files.empty()));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::logFiles, std::move(params)));
}

void UiManagerLogFilesScreenState::handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) {
    // Has to come first: it takes the view's new index into the bound member, which addFileParams
    // then reads.
    State::handleScreenParamChanged(message);
    if (m_files.empty()) return;
    std::vector<Ui::ScreenParamValue> params;
    addFileParams(params);
    // A selection move keeps the screen's sequence: an Open right after it still counts.
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// Turns the view's number into an index within the list: with three files, 7 becomes 2. With no
// files it returns 0, which is no valid index then, so callers check for an empty list first.
std::size_t UiManagerLogFilesScreenState::selected() const {
    const std::size_t i = core::saturatingCast<std::size_t>(m_selectedFileIndex, 0);
    return std::min(i, m_files.empty() ? 0 : m_files.size() - 1);
}

std::wstring UiManagerLogFilesScreenState::pathOf(std::size_t i) const { return m_folder + L"\\" + m_files[i]; }

void UiManagerLogFilesScreenState::addFileParams(std::vector<Ui::ScreenParamValue>& params) {
    const std::size_t i = selected();
    auto found = m_headers.find(i);
    // The first visit to a file reads its header from the drive; going back to it uses the kept
    // one.
    if (found == m_headers.end()) found = m_headers.emplace(i, LogFileReader::readHeader(pathOf(i))).first;
    const LogFileReader::Header& h = found->second;
    const auto wide = [](const std::string& value) { return StringUtil::fromUtf8(value); };
    params.push_back(P::NumOfReadingsValue.value(filled(Strings::LoggedReadings, wide(h.total))));
    params.push_back(P::DurationValue.value(wide(h.duration)));
    params.push_back(P::MaxValue.value(wide(h.maximum)));
    params.push_back(P::MinValue.value(wide(h.minimum)));
    params.push_back(P::AvgValue.value(wide(h.average)));
    params.push_back(P::StdValue.value(wide(h.standardDeviation)));
    params.push_back(P::OverValue.value(filled(Strings::Overrange, wide(h.overrange))));
    params.push_back(P::StartValue.value(wide(h.logged)));
}

void UiManagerLogFilesScreenState::openFile() {
    // The Open command is registered for an empty list too, and pathOf would then index past its
    // end.
    if (m_files.empty()) return;
    manager().setState(std::make_unique<UiManagerLogFileViewerScreenState>(manager(), pathOf(selected())));
}
