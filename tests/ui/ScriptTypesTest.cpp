/*
 * Checks the readers that turn JSON elements into typed script values. The Literal helper parses a
 * one-line document, runs the reader for T on its member "v" and hands back the value or the text
 * of the ScriptError. Bad input is met in two ways, by a default, at times with a debug message,
 * or by an exception, and the tests pin down which one applies to which type. The later tests
 * cover arrays, which may be reached through a chain of 'Template names, and the storing of a
 * literal into an existing property.
 */
#include "ui/ScriptTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ConfigurationManager.h"
#include "core/NumberFormat.h"
#include "core/PowerManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "ScriptTestSupport.h"
#include "support/LpmProcess.h"
#include "ui/ScriptDocument.h"

namespace {

using Ui::IconId;
using Ui::ScriptContext;
using Ui::ScriptRef;
using Ui::ScriptValueVector;
using Ui::UiString;
using platform::LOGFONTW;

// Reads the member "v" of a one-line document with T's literal reader.
template <typename T>
struct Literal {
    explicit Literal(const std::string& json) : document(Ui::parseJsonDocument(json)) {}

    // The pointer starts out null and is dereferenced right after the call, so the reader has to
    // fill it or throw. Further calls read the same element again.
    T read() {
        std::unique_ptr<T> out;
        Ui::ScriptTypes::readLiteral(out, document.root()[L"v"], context);
        return *out;
    }
    // The message of the ScriptError the reader throws, empty when it throws none.
    std::string error() {
        // The value itself is dropped. Exceptions other than ScriptError are not caught and fail
        // the test by escaping.
        try {
            read();
        } catch (const Ui::ScriptError& e) {
            return e.what();
        }
        return "";
    }

    // Members are destroyed in reverse order, so the context goes before the document whose
    // elements a script value may refer to.
    Ui::ScriptDocument document;
    ScriptContext context{uitest::unusedServices()};
};

constexpr const char* wrongType = "Element not present or wrong type";

// "complains" tells whether the reader is expected to write its debug message.
struct NumberCase {
    const char* json;
    double value;
    bool complains;
};

// A number literal does not throw: text, an object, a bool or a missing member reads as 0 and
// leaves a debug message.
TEST(ScriptLiterals, Numbers) {
    const NumberCase cases[] = {
        {R"({"v": 5})", 5.0, false},          {R"({"v": -1.5e3})", -1500.0, false},
        {R"({"v": "5"})", 0.0, true},         {R"({"v": {"N": 1}})", 0.0, true},
        {R"({"v": true})", 0.0, true},        {R"({})", 0.0, true},
    };
    for (const auto& c : cases) {
        // A fresh capture per case, opened before the read, keeps one case's message out of the
        // next comparison.
        platform::DebugCapture capture;
        EXPECT_EQ(Literal<double>(c.json).read(), c.value) << c.json;
        EXPECT_EQ(capture.text(), c.complains ? L"UiScript: Not a number" : L"") << c.json;
    }
}

struct ColorCase {
    const char* json;
    unsigned long value;
};

// A colour is R + G * 256 + B * 65536, so 255, 128, 0 gives 255 + 32768 = 33023. Channels lose
// their fraction and keep 8 bits: 255.9 becomes 255, and 300 becomes 300 - 256 = 44. A plain
// number is saturated to 32 bits but not cut to 24, hence 0xFFFFFFFF for 1e20. In the last case R
// comes from the template while G and B are the element's own.
TEST(ScriptLiterals, Colours) {
    const ColorCase cases[] = {
        {R"({"v": {"R": 255, "G": 128, "B": 0}})", 33023ul},
        {R"({"v": {"R": 300, "G": 0, "B": 0}})", 44ul},
        {R"({"v": {"R": 0, "G": 0, "B": 255.9}})", 0xFF0000ul},
        {R"({"v": 16777215})", 16777215ul},
        {R"({"v": 12.7})", 12ul},
        // Outside values saturate before they are masked.
        {R"({"v": {"R": -1, "G": 1e300, "B": -1e300}})", 0x00FF00ul},
        {R"({"v": -5})", 0ul},
        {R"({"v": 1e20})", 0xFFFFFFFFul},
        // Members come from the template as well.
        {R"({"Templates": {"Grey": {"R": 128, "G": 128, "B": 128}}, "v": {"'Template": "Grey"}})", 0x808080ul},
        {R"({"Templates": {"Red": {"R": 255}}, "v": {"'Template": "Red", "G": 1, "B": 2}})", 0x0201FFul},
    };
    for (const auto& c : cases) EXPECT_EQ(Literal<unsigned long>(c.json).read(), c.value) << c.json;

    // All three channels are required and must be numbers; one missing or quoted channel fails the
    // whole colour.
    for (const char* bad : {R"({"v": {"R": 255}})", R"({"v": "white"})", R"({})", R"({"v": {"R": 1, "G": 2, "B": "3"}})"})
        EXPECT_EQ(Literal<unsigned long>(bad).error(), wrongType) << bad;
}

// The id is truncated, saturated and then cut to 16 bits, in that order: 65541 - 65536 = 5, while
// -3 stops at 0 before the cut and so does not wrap to 65533.
TEST(ScriptLiterals, Icons) {
    const std::pair<const char*, IconId> cases[] = {
        {R"({"v": {"IconId": 120}})", 120},
        {R"({"v": {"IconId": 65541}})", 5},        // kept in 16 bits
        {R"({"v": {"IconId": 7.9}})", 7},
        {R"({"v": {"IconId": -3}})", 0},
        {R"({"v": {"IconId": 1e12}})", 0xFFFF},    // saturated, then its low 16 bits
        {R"({"Templates": {"Battery": {"IconId": 301}}, "v": {"'Template": "Battery"}})", 301},
    };
    for (const auto& [json, id] : cases) EXPECT_EQ(Literal<IconId>(json).read(), id) << json;
    // The id has to be a number inside an object; a bare 7 is not accepted as shorthand.
    for (const char* bad : {R"({"v": {"IconId": "7"}})", R"({"v": 7})", R"({"v": {}})"})
        EXPECT_EQ(Literal<IconId>(bad).error(), wrongType) << bad;
}

// Plain text and a numeric id are two forms of the same type. Ids lose their fraction and saturate
// at the largest signed 32-bit value, so 3e10 becomes 2147483647, but they are not cut to 16 bits
// here: 70000 is stored whole.
TEST(ScriptLiterals, StringsByTextAndById) {
    const std::pair<const char*, UiString> cases[] = {
        {R"({"v": "Zero"})", UiString(L"Zero")},
        {R"({"v": ""})", UiString(L"")},
        {R"({"v": {"'String": 10012}})", UiString(10012)},
        {R"({"v": {"'String": 10012.9}})", UiString(10012)},
        {R"({"v": {"'String": 70000}})", UiString(70000)},  // looked up by its low 16 bits when shown
        {R"({"v": {"'String": 3e10}})", UiString(2147483647)},
        {R"({"Templates": {"Ok": {"'String": 10047}}, "v": {"'Template": "Ok"}})", UiString(10047)},
    };
    for (const auto& [json, value] : cases) EXPECT_EQ(Literal<UiString>(json).read(), value) << json;
    for (const char* bad : {R"({"v": 5})", R"({"v": {"'String": "10012"}})", R"({})", R"({"v": [1]})"})
        EXPECT_EQ(Literal<UiString>(bad).error(), wrongType) << bad;
}

// Names are matched with their case. An unknown word falls back to left alignment with a debug
// message, whereas an element that is not a string throws.
TEST(ScriptLiterals, TextAlignments) {
    const std::tuple<const char*, unsigned, const wchar_t*> cases[] = {
        {R"({"v": "Left"})", platform::DT_LEFT, L""},
        {R"({"v": "Center"})", platform::DT_CENTER, L""},
        {R"({"v": "Right"})", platform::DT_RIGHT, L""},
        {R"({"v": "right"})", platform::DT_LEFT, L"UiScript: Not a text alignment option."},
        {R"({"v": "Middle"})", platform::DT_LEFT, L"UiScript: Not a text alignment option."},
    };
    for (const auto& [json, flags, debug] : cases) {
        platform::DebugCapture capture;
        EXPECT_EQ(Literal<cegui::DrawTextFormat>(json).read().flags, flags) << json;
        EXPECT_EQ(capture.text(), debug) << json;
    }
    for (const char* bad : {R"({"v": 1})", R"({})", R"({"v": {"Align": "Left"}})"})
        EXPECT_EQ(Literal<cegui::DrawTextFormat>(bad).error(), wrongType) << bad;
}

// There is no conversion from text or numbers: "true" in quotes and 1 both throw.
TEST(ScriptLiterals, Bools) {
    EXPECT_TRUE(Literal<bool>(R"({"v": true})").read());
    EXPECT_FALSE(Literal<bool>(R"({"v": false})").read());
    for (const char* bad : {R"({"v": "true"})", R"({"v": 1})", R"({})"})
        EXPECT_EQ(Literal<bool>(bad).error(), wrongType) << bad;
}

// The expected height has its sign turned, so a JSON height of 20 is listed as -20.
struct FontCase {
    std::string json;
    int height;
    int weight;
    std::wstring face;
    std::wstring debug;
};

TEST(ScriptLiterals, Fonts) {
    // A face name holds LF_FACESIZE characters with its terminator. The name of 31 fits exactly;
    // the one of 32 is refused as a whole, not shortened, and the default face stays.
    const std::wstring name31(31, L'N');
    const std::string name31u8(31, 'N');
    const std::string name32u8(32, 'N');
    // Font members are optional and default to height 12, weight 700 and Arial. A member of the
    // wrong JSON type is passed over silently, while a wrong word for "Weight" is reported. 16.7
    // is truncated to 16 before the sign turns, and -1e300 ends at the largest int and does not
    // wrap.
    const FontCase cases[] = {
        {R"({"v": {"Height": 20}})", -20, 700, L"Arial", L""},
        {R"({"v": {"Height": 16.7, "Weight": "Normal", "Name": "Tahoma"}})", -16, 400, L"Tahoma", L""},
        {R"({"v": {"Weight": "Bold"}})", -12, 700, L"Arial", L""},
        {R"({"v": {"Weight": "Heavy"}})", -12, 700, L"Arial", L"UiScript: Font 'Weight' ('Heavy') invalid"},
        {R"({"v": {"Weight": 400, "Height": "16", "Name": 5}})", -12, 700, L"Arial", L""},
        {R"({"v": {"Height": -1e300}})", 2147483647, 700, L"Arial", L""},
        {"{\"v\": {\"Name\": \"" + name31u8 + "\"}}", -12, 700, name31, L""},
        {"{\"v\": {\"Name\": \"" + name32u8 + "\"}}", -12, 700, L"Arial",
         L"UiScript: Font 'Name' ('" + std::wstring(32, L'N') + L"') too long"},
        {R"({"Templates": {"Big": {"Height": 16, "Weight": "Normal"}}, "v": {"'Template": "Big"}})", -16, 400, L"Arial", L""},
        {R"({"v": "Arial"})", -12, 700, L"Arial", L""},
        {R"({})", -12, 700, L"Arial", L""},
    };
    for (const auto& c : cases) {
        platform::DebugCapture capture;
        const LOGFONTW font = Literal<LOGFONTW>(c.json).read();
        EXPECT_EQ(font.lfHeight, c.height) << c.json;
        EXPECT_EQ(font.lfWeight, c.weight) << c.json;
        EXPECT_EQ(std::wstring(font.lfFaceName), c.face) << c.json;
        EXPECT_EQ(font.lfCharSet, 1) << c.json;
        EXPECT_EQ(font.lfPitchAndFamily, 0x20) << c.json;
        EXPECT_EQ(capture.text(), c.debug) << c.json;
    }
}

TEST(ScriptLiterals, AShorterFaceNameLeavesNoTraceOfTheLongerOne) {
    Literal<LOGFONTW> literal(R"({"v": {"Name": "Ab"}})");
    const LOGFONTW font = literal.read();
    // "Ab" is shorter than the default "Arial". Writing just the two letters and a terminator
    // would leave "al" at indices 3 and 4, so the rest of the array is checked for zeros.
    for (int i = 2; i < platform::LF_FACESIZE; ++i) EXPECT_EQ(font.lfFaceName[i], L'\0') << i;
    std::unique_ptr<LOGFONTW> absent;
    Ui::ScriptTypes::defaultFont(absent);
    const LOGFONTW standard = Ui::ScriptValueType<LOGFONTW>::makeDefault();
    // memcmp takes in the unused tail of the face name too, so both ways of making the default
    // font must give the same bytes throughout.
    EXPECT_EQ(std::memcmp(absent.get(), &standard, sizeof(LOGFONTW)), 0);
}

TEST(ScriptLiterals, AScriptValueRefersToTheElementItself) {
    // The Literal is a named variable because the value read from it refers into its document,
    // which has to stay alive for the checks.
    Literal<ScriptRef> literal(R"({"v": {"Rows": [1, 2]}})");
    const ScriptRef value = literal.read();
    EXPECT_EQ(value.value(), literal.document.root()[L"v"].value());
    EXPECT_EQ(value[L"Rows"].isArray(), true);
}

TEST(ScriptLiterals, TypesWithoutALiteralReadAsTheirDefault) {
    EXPECT_FALSE(Literal<Ui::NumberFormatter>(R"({"v": 5})").read());
    EXPECT_EQ(Literal<PowerStatus>(R"({"v": 5})").read(), 0);
    const CTimeStamp stamp = Literal<CTimeStamp>(R"({"v": {"Year": 2024}})").read();
    // The "Year" given is ignored. The default has all six fields at 0, month and day included, so
    // it is not a calendar date.
    EXPECT_EQ(std::vector<int>({stamp.date.year(), static_cast<int>(stamp.date.month()), stamp.date.day(),
                                stamp.time.hour(), stamp.time.minute(), stamp.time.second()}),
              std::vector<int>(6, 0));
}

// A text by id follows the selected language each time it is shown.
TEST(ScriptLiterals, ATextByIdFollowsTheLanguage) {
    platform::FakeBoard board;
    lpmtest::TempFolder app;
    platform::setAppFolder(app.path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the string manager is asked for it.
    std::ofstream(app.path() / "LangRussian.dll", std::ios::binary) << "10000 \"RU Abort\"\n";
    ConfigurationManager::setLanguage(0);
    StringManager::initialise();

    // The id is stored as 75536 and its low 16 bits, 10000, pick the text.
    const UiString byId = Literal<UiString>(R"({"v": {"'String": 75536}})").read();  // 10000 + 65536
    EXPECT_EQ(byId.text(), L"Abort");
    EXPECT_EQ(UiString(L"Abort").text(), L"Abort");
    EXPECT_EQ(UiString(FormattedValue{L"12.34", L"mW"}), UiString(L"12.34mW"));
    // Equality compares how the string was given and not what it shows: text and id both read
    // "Abort" here and still differ.
    EXPECT_FALSE(UiString(L"Abort") == UiString(Strings::Abort));
    // byId is not read again from the document. Its text is looked up at the call to text(), so
    // the same object now shows the other language.
    ConfigurationManager::setLanguage(2);
    StringManager::selectLanguage();
    EXPECT_EQ(byId.text(), L"RU Abort");

    // Folder, language and string table are shared by the whole process, so they are put back for
    // the tests that follow.
    platform::setAppFolder({});
    ConfigurationManager::setLanguage(0);
    StringManager::initialise();
}

// --- arrays of literals and 'Template arrays ---

constexpr const char* arrays = R"({
  "Templates": {
    "Pair": [3, 4],
    "Chain": {"'Template": "Pair"},
    "Colours": [{"R": 255, "G": 0, "B": 0}, 65280]
  },
  "plain": [1, 2, 3],
  "empty": [],
  "pair": {"'Template": "Pair", "ignored": [9]},
  "chained": {"'Template": "Chain"},
  "colours": {"'Template": "Colours"},
  "numberTemplate": {"'Template": 5},
  "missing": {"'Template": "Nowhere"},
  "object": {"a": 1},
  "number": 5
})";

TEST(ScriptLiteralArrays, ArraysAndTemplateArrays) {
    const auto document = Ui::parseJsonDocument(arrays);
    ScriptContext context(uitest::unusedServices());
    // The vector starts with a 99 that is taken off again afterwards. This shows that the reader
    // appends: had it cleared the vector first, the erase would remove a real element, and "plain"
    // would come out as {2, 3}.
    const auto read = [&](const wchar_t* member) {
        ScriptValueVector<double> values{99};
        const bool isArray = Ui::ScriptTypes::readLiteralArray(values, document.root()[member], context);
        values.erase(values.begin());
        return std::make_pair(isArray, std::vector<double>(values.begin(), values.end()));
    };
    using Result = std::pair<bool, std::vector<double>>;
    EXPECT_EQ(read(L"plain"), (Result{true, {1, 2, 3}}));
    EXPECT_EQ(read(L"empty"), (Result{true, {}}));
    EXPECT_EQ(read(L"pair"), (Result{true, {3, 4}}));
    EXPECT_EQ(read(L"chained"), (Result{true, {3, 4}}));
    // These cases are a template name that is not a string, an unknown template, an object, a
    // number and an absent member. The reader returns false for them, adds nothing and does not
    // throw.
    for (const wchar_t* notArray : {L"numberTemplate", L"missing", L"object", L"number", L"absent"})
        EXPECT_EQ(read(notArray), (Result{false, {}})) << notArray;

    ScriptValueVector<unsigned long> colours;
    EXPECT_TRUE(Ui::ScriptTypes::readLiteralArray(colours, document.root()[L"colours"], context));
    // Elements may use different forms of their type: the R, G, B object gives 0xFF and the plain
    // 65280 is 0xFF00.
    EXPECT_EQ(colours, (ScriptValueVector<unsigned long>{0xFF, 0xFF00}));
}

TEST(ScriptLiteralArrays, AVectorLiteralMustBeAnArray) {
    // Unlike readLiteralArray, which reports a non-array by returning false, the literal reader
    // for a vector type throws.
    EXPECT_EQ(Literal<ScriptValueVector<double>>(R"({"v": {"'Template": "Nowhere"}})").error(), "Element not array");
    EXPECT_EQ(Literal<ScriptValueVector<UiString>>(R"({"v": ["a", {"'String": 5}]})").read(),
              (ScriptValueVector<UiString>{UiString(L"a"), UiString(5)}));
    // An element that is no literal of its type fails the whole literal.
    EXPECT_EQ(Literal<ScriptValueVector<bool>>(R"({"v": [true, 1]})").error(), wrongType);
}

TEST(ScriptLiteralArrays, ALiteralIsStoredIntoTheExistingValue) {
    Literal<ScriptValueVector<double>> literal(R"({"v": [5, 6]})");
    auto& context = literal.context;
    const auto key = uitest::bound<ScriptValueVector<double>>(context, L"$v");
    context.setProperty(key, ScriptValueVector<double>{1});
    // The address is kept to show that modify writes into the stored vector and does not put a new
    // one in its place. The old {1} is gone afterwards, so the literal replaces the elements.
    const auto* stored = key.get();
    key.owner->modify<ScriptValueVector<double>>(
        key.name, Ui::PropertySlot::literal<ScriptValueVector<double>>(literal.document.root()[L"v"], context));
    EXPECT_EQ(key.get(), stored);
    EXPECT_EQ(*stored, (ScriptValueVector<double>{5, 6}));
}

}  // namespace
