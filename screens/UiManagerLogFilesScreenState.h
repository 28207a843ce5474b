#pragma once
// "LogFiles": the log files on the flash drive in a list and, for the file
// under the selection, the summary the data logger wrote into its header
// (when it started, how many readings, the duration, minimum, maximum,
// average, deviation and over-range count). Open shows the file in the
// viewer. Each file's header is read once, in one pass, while the screen
// is shown. With no drive the "LogDiskOnKeyDisconnected" overlay says so.

#include <boost/container/vector.hpp>
#include <map>
#include <string>
#include <vector>

#include "logging/LogFileReader.h"
#include "screens/UiManager.h"

class UiManagerLogFilesScreenState : public UiManager::State {
public:
    explicit UiManagerLogFilesScreenState(UiManager& manager);
    ~UiManagerLogFilesScreenState() override;

    void show() override;
    void handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) override;
    void openFile();

private:
    // The file under the selection, which the list keeps within the files.
    std::size_t selected() const;
    std::wstring pathOf(std::size_t i) const;
    void addFileParams(std::vector<Ui::ScreenParamValue>& params);

    double m_selectedFileIndex = 0;
    boost::container::vector<std::wstring> m_files;
    std::wstring m_folder;
    std::map<std::size_t, LogFileReader::Header> m_headers;
};
