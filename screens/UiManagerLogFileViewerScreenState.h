#pragma once
// "LogFileViewer": one log file as a table of ten readings a page: the time
// stamp, the reading and, where the file has them, the reading after the
// math functions and the beam position's X, Y and size. Page Up and Down,
// the first and the last page, and ten pages back or on. The file stays
// open while the screen is shown and is read at each page move.

#include <string>
#include <vector>

#include "logging/LogFileReader.h"
#include "screens/UiManager.h"

class UiManagerLogFileViewerScreenState : public UiManager::State {
public:
    UiManagerLogFileViewerScreenState(UiManager& manager, std::wstring path);
    ~UiManagerLogFileViewerScreenState() override;

    void exit() override;
    void show() override;

    // The commands (public for tests).
    void nextPage();
    void prevPage();
    void firstPage();
    void lastPage();
    void skipForward(int pages);
    void skipBackward(int pages);

private:
    struct Column {
        std::wstring title;  // ends in "\n"
        bool numeric;
        const Ui::ScreenParam<Ui::UiString>* param;
    };

    void fillPage(std::vector<Ui::ScreenParamValue>& params);
    // The page moved to, with whether there is a page before it.
    void sendPage();
    void stepPage(bool moved);

    std::wstring m_path;
    LogFileReader::Pages m_pages;
    std::string m_measuring;
    std::vector<Column> m_columns;
};
