// The reading views of the project's gui.json as a new user meets them,
// shown by the real UI module: what the value area says without a value,
// the settings row at the bottom with long texts, where the keypad's menus
// open and when they do not, and the dB offset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "platform/Gdi.h"
#include "platform/TextCapture.h"
#include "platform/Windowing.h"
#include "ui/Window.h"
#include "UiModuleFixture.h"

using namespace platform::gdi;

namespace {

class ReadingViews : public uitest::UiModuleFixture {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        startWithProjectGuiJson();
    }
    void show(const std::wstring& view, std::vector<Ui::ScreenParamValue> extra = {}) {
        std::vector<Ui::ScreenParamValue> params{
            param(L"PowerStatus", PowerStatus(5)), param(L"ShowSettings", true),
            param(L"ZoomCommand", Ui::Command(L"Zoom", 1)), param(L"OffsetCommand", Ui::Command(L"Offset", 2)),
            param(L"ReadingPlaceHolder", Ui::UiString(L"-8.888")), param(L"UnitsPlaceHolder", Ui::UiString(L"WW")),
            param(L"SensorInfo", Ui::UiString(L"3A-P S/N: 987654"))};
        for (auto& p : extra) params.push_back(std::move(p));
        showScreen(view, std::move(params));
        replies();
    }
    std::vector<platform::TextRecord> drawn(const std::wstring& text) const {
        std::vector<platform::TextRecord> found;
        for (const auto& r : capture.records())
            if (r.text == text) found.push_back(r);
        return found;
    }
    // The width the record's text takes in its font.
    static LONG widthOf(const platform::TextRecord& r) {
        LOGFONTW font{};
        font.lfHeight = r.height;
        font.lfWeight = r.weight;
        std::wcsncpy(font.lfFaceName, r.face.c_str(), LF_FACESIZE - 1);
        const HDC dc = platform::CreateCompatibleDC(nullptr);
        const HFONT handle = platform::CreateFontIndirectW(&font);
        const HGDIOBJ old = platform::SelectObject(dc, handle);
        SIZE size{};
        platform::GetTextExtentPoint32W(dc, r.text.c_str(), static_cast<int>(r.text.size()), &size);
        platform::SelectObject(dc, old);
        platform::DeleteObject(handle);
        platform::DeleteDC(dc);
        return size.cx;
    }
    bool opened() const { return ui->viewLayers().size() > 1; }
    platform::TextCapture capture;
};

const wchar_t* const readingViews[] = {L"BarChart", L"VTBarChart", L"Numeric",  L"PassFail",
                                       L"Needle",   L"VTNeedle",   L"LineGraph", L"PulseChart"};

// Without a value the value area says why, in large letters: the head waits
// for a pulse, or the reading is over its range; never a unit alone.
TEST_F(ReadingViews, TheValueAreaSaysWhyItShowsNoValue) {
    const struct {
        const wchar_t* value;
        bool energyReady;
        const wchar_t* status;
        const wchar_t* large;  // the large text, or none
    } cases[] = {
        {L"", true, L"", L"READY"},
        {L"", false, L"Over", L"Over"},
        {L"", false, L"SAT", L"SAT"},
        {L"", false, L"", nullptr},
        {L"1.500", true, L"", L"1.500"},  // a pulse measured, the head armed again
    };
    for (const wchar_t* view : readingViews) {
        for (const auto& c : cases) {
            capture.clear();
            show(view, {param(L"NumericReading", Ui::UiString(c.value)), param(L"ReadingUnits", Ui::UiString(L"mJ")),
                        param(L"EnergyReady", c.energyReady), param(L"ReadingStatus", Ui::UiString(c.status))});
            // The value's and the unit's fonts are larger than any label's.
            std::vector<std::wstring> large;
            for (const auto& r : capture.records())
                if (r.height < -16) large.push_back(r.text);
            const std::wstring what = std::wstring(view) + L" " + c.value + L"/" + c.status;
            if (c.large && *c.value) {
                EXPECT_EQ(large, (std::vector<std::wstring>{L"mJ", c.large})) << what;
            } else if (c.large) {
                EXPECT_EQ(large, std::vector<std::wstring>{c.large}) << what;
            } else {
                EXPECT_TRUE(large.empty()) << what;
            }
        }
    }
}

// The settings row at the bottom: every text ends before the next begins,
// however long the mode's or the range's name.
TEST_F(ReadingViews, TheSettingsRowNeverRunsTogether) {
    const struct {
        const wchar_t* range;
        const wchar_t* mode;
        const wchar_t* laser;
    } cases[] = {
        {L"AUTO", L"Continuous", L"1064"},
        {L"300mW", L"Pulsed Power", L"1064"},
        {L"30.0kJ", L"Power", L"10.6"},
    };
    for (const wchar_t* view : readingViews) {
        for (const auto& c : cases) {
            capture.clear();
            show(view, {param(L"HasRange", true), param(L"RangeValue", Ui::UiString(c.range)),
                        param(L"HasMeasureMode", true), param(L"MeasureMode", Ui::UiString(c.mode)),
                        param(L"HasLaser", true), param(L"LaserValue", Ui::UiString(c.laser)),
                        param(L"HasAverage", false), param(L"HasFilter", false), param(L"HasDiffuser", false),
                        param(L"HasPulseLength", false), param(L"HasThreshold", false),
                        param(L"HasPyroThreshold", false), param(L"HasLineFrequency", false),
                        param(L"HasAnalogOutput", false)});
            // The row is a settings table: names and values drawn at their points.
            std::vector<platform::TextRecord> row;
            for (const auto& r : capture.records())
                if (r.at.y > 190 && r.call == platform::TextRecord::Call::ExtTextOut) row.push_back(r);
            ASSERT_EQ(row.size(), 6u) << std::string(view, view + std::wcslen(view));
            std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.at.x < b.at.x; });
            for (std::size_t i = 0; i + 1 < row.size(); ++i) {
                const LONG end = row[i].at.x + widthOf(row[i]);
                EXPECT_LT(end, row[i + 1].at.x) << view << " " << std::string(row[i].text.begin(), row[i].text.end());
            }
            EXPECT_LE(row.back().at.x + widthOf(row.back()), 320);
        }
    }
}

// Up, Down and Enter open the range, graph and mode lists just above the
// settings row, beside what they change, and none that offers no choice.
TEST_F(ReadingViews, TheKeypadsListsOpenBesideTheirRowAndOnlyWithAChoice) {
    const std::vector<Ui::Command> ranges{Ui::Command(L"AUTO", 3), Ui::Command(L"3W", 4), Ui::Command(L"300mW", 5)};
    const std::vector<Ui::Command> modes{Ui::Command(L"Power", 6), Ui::Command(L"Energy", 7)};
    const std::vector<Ui::Command> graphs{Ui::Command(L"Bar Graph", 8), Ui::Command(L"Needle", 9)};
    auto withChoices = [&](bool choices) {
        return std::vector<Ui::ScreenParamValue>{
            param(L"HasRange", choices), param(L"RangeCommands", ranges), param(L"RangeIndex", 0.0, 7),
            param(L"HasMultipleMeasureModes", choices), param(L"MeasureModeCommands", modes),
            param(L"MeasureModeIndex", 0.0, 8), param(L"HasMultipleGraphTypes", choices),
            param(L"GraphTypeCommands", graphs), param(L"GraphTypeIndex", 0.0, 9),
            param(L"RangeValue", Ui::UiString(L"AUTO")), param(L"MeasureMode", Ui::UiString(L"Power"))};
    };
    const struct {
        UINT key;
        const wchar_t* first;  // the list's first row
        LONG from, to;         // where on the row below it may open
    } cases[] = {{VK_UP, L"AUTO", 0, 100}, {VK_RETURN, L"Power", 100, 210}, {VK_DOWN, L"Bar Graph", 100, 320}};
    for (const wchar_t* view : {L"BarChart", L"Numeric", L"Needle", L"LineGraph", L"PulseChart"}) {
        for (const auto& c : cases) {
            show(view, withChoices(true));
            // A soft key pressed before does not move the list.
            press(VK_F8);
            replies();
            capture.clear();
            press(c.key);
            ASSERT_TRUE(opened()) << c.first;
            const auto rows = drawn(c.first);
            ASSERT_FALSE(rows.empty()) << c.first;
            // The list's rows are drawn in its window's frame.
            RECT window{};
            GetWindowRect(ui->viewLayers().back()->mainWindow->handle(), &window);
            const RECT& drawnAt = rows.back().rect;
            const RECT row{drawnAt.left + window.left, drawnAt.top + window.top, drawnAt.right + window.left,
                           drawnAt.bottom + window.top};
            EXPECT_GE(row.left, c.from) << c.first;
            EXPECT_LE(row.right, c.to) << c.first;
            EXPECT_GT(row.top, 40) << c.first << ": below the header";
            EXPECT_LT(row.bottom, 202) << c.first << ": above the settings row";
            press(VK_LEFT);
            EXPECT_FALSE(opened());

            show(view, withChoices(false));
            press(c.key);
            EXPECT_FALSE(opened()) << c.first << " without a choice";
        }
    }
}

// An applied dB offset is shown beside the offset; on the numeric view,
// which has no scale to zoom, neither a Zoom key nor Right does anything.
TEST_F(ReadingViews, TheDbOffsetIsShownAndTheNumericViewHasNoZoom) {
    for (const wchar_t* view : readingViews) {
        capture.clear();
        show(view, {param(L"HasOffset", true), param(L"OffsetLabel", Ui::UiString(L"Offset:")),
                    param(L"OffsetValue", Ui::UiString(L"0.500W")), param(L"HasDbOffset", true),
                    param(L"DBOffsetLabel", Ui::UiString(L"dB Offset:")),
                    param(L"DbOffsetValue", Ui::UiString(L"3.00dB"))});
        const auto label = drawn(L"dB Offset:");
        const auto value = drawn(L"3.00dB");
        const auto offset = drawn(L"0.500W");
        ASSERT_EQ(label.size(), 1u) << view;
        ASSERT_EQ(value.size(), 1u) << view;
        ASSERT_EQ(offset.size(), 1u) << view;
        EXPECT_LT(offset[0].rect.left + widthOf(offset[0]), label[0].rect.left) << view;
        EXPECT_LT(label[0].rect.left + widthOf(label[0]), value[0].rect.left) << view;
        EXPECT_LE(value[0].rect.left + widthOf(value[0]), 320) << view;
        EXPECT_EQ(value[0].rect.top, offset[0].rect.top) << view;
    }
    capture.clear();
    show(L"Numeric");
    EXPECT_TRUE(drawn(L"Zoom").empty());
    press(VK_RIGHT);
    EXPECT_TRUE(replies().empty());
}

}  // namespace

