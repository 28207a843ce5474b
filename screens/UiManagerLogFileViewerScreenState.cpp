/*
 * Shows a log file page by page, with each table column sent as one multi-line text. Showing the
 * screen reads the header, opens the file and builds m_columns from the columns the file has;
 * fillPage then reads the page m_pages stands on and spreads its fields over those columns. The
 * page commands first move m_pages and then send the page it has reached, so the position lives in
 * m_pages alone. Leaving the screen closes the file.
 */
#include "screens/UiManagerLogFileViewerScreenState.h"

#include <boost/format.hpp>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "core/StringUtil.h"
#include "screens/ScreenParams.h"

namespace {

namespace P = Ui::Params::LogViewer;

constexpr int skipPages = 10;

std::wstring text(std::uint32_t id) { return StringManager::getString(id); }

}  // namespace

UiManagerLogFileViewerScreenState::UiManagerLogFileViewerScreenState(UiManager& manager, std::wstring path)
    : State(manager, UiManager::InternalScreen), m_path(std::move(path)) {}

UiManagerLogFileViewerScreenState::~UiManagerLogFileViewerScreenState() = default;

void UiManagerLogFileViewerScreenState::exit() { m_pages.close(); }

void UiManagerLogFileViewerScreenState::show() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    params.push_back(P::NextPageCommand.value(Ui::Command(text(Strings::PageDown), addCommand([this] { nextPage(); }))));
    params.push_back(P::PrevPageCommand.value(Ui::Command(text(Strings::PageUp), addCommand([this] { prevPage(); }))));
    // The first page has none before it. fillPage leaves this flag alone when it has lines to
    // show, so its callers have to send it.
    params.push_back(P::IsPrevPageEnabled.value(false));
    params.push_back(P::FirstPageCommand.value(Ui::Command(L"", addCommand([this] { firstPage(); }))));
    params.push_back(P::LastPageCommand.value(Ui::Command(L"", addCommand([this] { lastPage(); }))));
    params.push_back(P::SkipFarwardCommand.value(Ui::Command(L"", addCommand([this] { skipForward(skipPages); }))));
    params.push_back(P::SkipBackwardCommand.value(Ui::Command(L"", addCommand([this] { skipBackward(skipPages); }))));

    const LogFileReader::Header header = LogFileReader::readHeader(m_path);
    params.push_back(P::Total.value(text(Strings::TotalLabel) + L" " + StringUtil::fromUtf8(header.total)));
    // A header that says Track gets the column title Power; other names are shown as the file has
    // them.
    m_measuring = header.measuring == "Track" ? "Power" : header.measuring;

    // The columns are assigned afresh, so showing the screen again does not double them. Their
    // order must follow the order of the fields in a line, because fillPage pairs the two by
    // index.
    m_columns = {{text(Strings::Timestamp) + L"\n", false, &P::TimeStamp},
                 {StringUtil::fromUtf8(m_measuring) + L"\n", false, &P::Measuring}};
    params.push_back(P::ReadingPlaceHolder.value(std::wstring(L"-88.88e+00\n \n \n \n \n \n \n \n \n \n \n")));
    std::wstring function, position, size;
    // If the file does not open, the table keeps its two basic columns and the three optional
    // placeholders go out empty.
    if (m_pages.open(m_path)) {
        const LogFileReader::Columns& c = m_pages.columns();
        if (c.function) {
            m_columns.push_back({text(Strings::wFunctions) + L"\n", false, &P::Function});
            function = text(Strings::wFunctions) + L"\n-88.88e+00\n \n \n \n \n \n \n \n \n \n";
        }
        if (c.position) {
            m_columns.push_back({text(Strings::X) + L"\n", true, &P::PositionX});
            m_columns.push_back({text(Strings::Y) + L"\n", true, &P::PositionY});
            position = L"-88.88\n \n \n \n \n \n \n \n \n \n \n";
            // Size is looked at only inside the position branch, so a size column is never shown
            // without X and Y.
            if (c.size) {
                const std::wstring sizeTitle = StringManager::getEnglishString(Strings::Size);
                m_columns.push_back({sizeTitle + L"\n", true, &P::PositionSize});
                size = sizeTitle + L"\n88.88\n \n \n \n \n \n \n \n \n \n";
            }
        }
    }
    params.push_back(P::FunctionPlaceHolder.value(function));
    params.push_back(P::PositionPlaceHolder.value(position));
    params.push_back(P::SizePlaceHolder.value(size));
    fillPage(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::logFileViewer, std::move(params)));
}

// Reads the current page without moving it, so the caller must have moved m_pages before.
void UiManagerLogFileViewerScreenState::fillPage(std::vector<Ui::ScreenParamValue>& params) {
    const LogFileReader::Pages::Page page = m_pages.read();
    // Without lines the column texts are emptied along with their titles, and both page keys are
    // switched off. In show this total of 0 follows the header's total in the same list.
    if (page.lines.empty()) {
        params.push_back(P::Index.value(text(Strings::NoDataToDisplay)));
        params.push_back(P::Total.value(text(Strings::TotalLabel) + L" 0"));
        params.push_back(P::IsNextPageEnabled.value(false));
        params.push_back(P::IsPrevPageEnabled.value(false));
        for (const Column& column : m_columns) params.push_back(column.param->value(std::wstring()));
        return;
    }
    // Lines are turned into columns: the lines "a, b" and "c, d" give the texts "a\nc\n" and
    // "b\nd\n", and each text then goes behind its title.
    std::vector<std::wstring> texts(m_columns.size());
    for (const std::vector<std::string>& fields : page.lines) {
        // Missing fields leave their columns short; further fields are not shown.
        for (std::size_t i = 0; i < fields.size() && i < m_columns.size(); ++i)
            texts[i] += StringUtil::fromUtf8(m_columns[i].numeric ? LogFileReader::numberField(fields[i]) : fields[i]) +
                        L"\n";
    }
    params.push_back(P::Index.value((boost::wformat(text(Strings::ReadingsTo)) % page.first % page.last).str()));
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        params.push_back(m_columns[i].param->value(m_columns[i].title + texts[i]));
    params.push_back(P::IsNextPageEnabled.value(page.hasNext));
}

// A page goes out under the screen's sequence, so that a key pressed on the
// way is not dropped.
void UiManagerLogFileViewerScreenState::sendPage() {
    std::vector<Ui::ScreenParamValue> params;
    fillPage(params);
    // Pages count from 0, so on page 0 the flag is false and from page 1 on it is true.
    params.push_back(P::IsPrevPageEnabled.value(m_pages.page() > 0));
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// Page Up and Down tell whether there is a page before also when they did not move.
void UiManagerLogFileViewerScreenState::stepPage(bool moved) {
    if (moved) {
        sendPage();
        return;
    }
    // Without a move the table on the screen is still right, so the flag goes out alone and the
    // page is not read again.
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(
        std::vector<Ui::ScreenParamValue>{P::IsPrevPageEnabled.value(m_pages.page() > 0)}));
}

void UiManagerLogFileViewerScreenState::nextPage() { stepPage(m_pages.next()); }

void UiManagerLogFileViewerScreenState::prevPage() { stepPage(m_pages.previous()); }

// Unlike Page Up and Down, this command and the three below send nothing at all when the position
// did not change.
void UiManagerLogFileViewerScreenState::firstPage() {
    if (m_pages.first()) sendPage();
}

void UiManagerLogFileViewerScreenState::lastPage() {
    if (m_pages.last()) sendPage();
}

void UiManagerLogFileViewerScreenState::skipForward(int pages) {
    if (m_pages.skipForward(pages)) sendPage();
}

void UiManagerLogFileViewerScreenState::skipBackward(int pages) {
    if (m_pages.skipBackward(pages)) sendPage();
}
