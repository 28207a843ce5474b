// Formatters and reply parsers of the module's command words.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "sensor/DeviceCommands.h"

using namespace DeviceCommand;

namespace {

// Checks the command words in both directions. Outgoing commands are compared with the exact text
// that each word's format() must give. Incoming replies go as raw strings through the parsed()
// helper, which turns a refused reply into an empty optional, so one expression can test
// acceptance and the decoded fields. The remaining checks cover the follow-up command chosen after
// a setting and the lookup tables indexed by the enumerations. The tests share no state and need
// no module, so they can run in any order.
struct FormatCase {
    std::string expected;
    // Each word takes its own parameter type, so the call is wrapped in a lambda to give every row
    // the same signature.
    std::function<std::string()> format;
};

TEST(DeviceCommandFormat, EveryParameterShape) {
    // Braces fill the parameters in member order and omitted ones take their defaults, which is
    // why an empty Mm prints "MM 0". Cq prints its second number for selector 2 but drops it for 0
    // and -5. So writes six decimals and a signed exponent of at least two digits, with INF and
    // NAN in capitals.
    const FormatCase cases[] = {
        {"VE", [] { return Ve::format({}); }},
        {"HRRL", [] { return Hrrl::format({}); }},
        {"BI2", [] { return Bi2::format({}); }},
        {"IC", [] { return Ic::format({}); }},
        {"MM 3", [] { return Mm::format({3}); }},
        {"MM 0", [] { return Mm::format({}); }},
        {"AD -7", [] { return Ad::format({-7}); }},
        {"Bq 0", [] { return Bq::format({0}); }},  // keeps its case
        {"DC 1", [] { return Dc::format({1}); }},
        {"__TS 2", [] { return Ts::format({2}); }},
        {"__EV 1", [] { return Ev::format({1}); }},
        {"EP 250", [] { return Ep::format({250}); }},
        {"AAPC 100000", [] { return Aapc::format({100000}); }},
        {"HRDN 2", [] { return Hrdn::format({2}); }},
        {"WD 3 1064", [] { return Wd::format({3, 1064}); }},
        {"CQ 0", [] { return Cq::format({0, 0}); }},
        {"CQ 2 9500", [] { return Cq::format({2, 9500}); }},
        {"CQ -5", [] { return Cq::format({-5, 3}); }},
        {"HC S", [] { return Hc::format({'S'}); }},
        {"SO 1.234000E-03", [] { return So::format({1.234e-3}); }},
        {"SO 0.000000E+00", [] { return So::format({0.0}); }},
        {"SO -2.500000E+10", [] { return So::format({-2.5e10}); }},
        {"SO INF", [] { return So::format({std::numeric_limits<double>::infinity()}); }},
        {"SO NAN", [] { return So::format({std::numeric_limits<double>::quiet_NaN()}); }},
        {"__XP R", [] { return Xp::format({"R"}); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected);
}

TEST(DeviceCommandFormat, FollowUpSaves) {
    // Modes 0 and 1 need no save afterwards, while mode 3 asks for one with 'S'.
    EXPECT_FALSE(measuringModeFollowUp({0}));
    EXPECT_FALSE(measuringModeFollowUp({1}));
    ASSERT_TRUE(measuringModeFollowUp({3}));
    EXPECT_EQ(measuringModeFollowUp({3})->which, 'S');
    EXPECT_FALSE(headSaveFollowUp({0}));
    // A negative value asks for the save just as a positive one does; 0 does not.
    ASSERT_TRUE(headSaveFollowUp({-1}));
    EXPECT_EQ(headSaveFollowUp({2})->which, 'S');
    EXPECT_FALSE(instrumentSaveFollowUp({0}));
    EXPECT_TRUE(instrumentSaveFollowUp({5}));
    EXPECT_EQ(alwaysHeadSave(Wd::Parameters{})->which, 'S');
    EXPECT_FALSE(noFollowUp(Ve::Parameters{}));
}

// ---- Replies -------------------------------------------------------------------

template <typename Word>
std::optional<typename Word::Result> parsed(const std::string& reply) {
    // Starts from the type's defaults, so a field that parse() leaves alone on an accepted reply
    // shows its default to the test.
    typename Word::Result result;
    // On refusal the result is dropped, whatever parse() may have written to it. A test that wants
    // to look at it must call parse() directly.
    if (!Word::parse(reply, result)) return std::nullopt;
    return result;
}

TEST(DeviceCommandParse, AcknowledgementsNeedAStar) {
    EXPECT_TRUE(parsed<Hc>("*\n"));
    // The star counts wherever it stands in the reply, not just at the start.
    EXPECT_TRUE(parsed<Wn>("junk * junk"));
    EXPECT_FALSE(parsed<Wr>("?BAD PARAMETER\n"));
    EXPECT_FALSE(parsed<Hrdn>(""));
    auto ze = parsed<Ze>("*ZEROING IN PROGRESS\n");
    ASSERT_TRUE(ze);
    EXPECT_TRUE(ze->ok);
}

TEST(DeviceCommandParse, Version) {
    auto da = parsed<Ve>("*DA1.05\n");
    ASSERT_TRUE(da);
    EXPECT_TRUE(da->daFamily);
    // The version is held as an integer in hundredths: "1.05" becomes 105 and "2.10" becomes 210.
    EXPECT_EQ(da->version, 105);
    auto sa = parsed<Ve>("noise *SA2.10\n");  // a search, not a whole match
    ASSERT_TRUE(sa);
    EXPECT_FALSE(sa->daFamily);
    EXPECT_EQ(sa->version, 210);
    // The family letters must follow the star directly, and a family other than the known ones is
    // refused.
    EXPECT_FALSE(parsed<Ve>("* DA1.05"));
    EXPECT_FALSE(parsed<Ve>("*XX1.05"));
    EXPECT_EQ(parsed<Vh>("*PY1.02")->value, 102);
}

TEST(DeviceCommandParse, HeadInformation) {
    // The name is a fixed field of 12 characters, so "ABC Head" is followed by four blanks of
    // padding and one separator. The padding is trimmed, and the last field is hexadecimal: "1f"
    // reads as 0x1F.
    auto hi = parsed<Hi>("*TH 12345 ABC Head     1f\n");
    ASSERT_TRUE(hi);
    EXPECT_EQ(hi->typeText, "TH");
    EXPECT_EQ(hi->typeCode, headThermopile);
    EXPECT_EQ(hi->serialNumber, "12345");
    EXPECT_EQ(hi->name, "ABC Head");
    EXPECT_EQ(hi->capabilities, 0x1Fu);
    EXPECT_TRUE(hi->energyCapable);

    // A name field of blanks alone still matches and trims to an empty string.
    auto none = parsed<Hi>("*XX 0              0\n");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->typeCode, headDisconnected);
    EXPECT_EQ(none->name, "");
    EXPECT_FALSE(none->energyCapable);

    // An unknown type such as "QQ" is accepted as unsupported, which keeps it distinct from "XX",
    // the disconnected head.
    const struct {
        const char* type;
        std::uint32_t code;
    } types[] = {{"SI", headPhotodiode}, {"PY", headPyroelectric}, {"NJ", headPdEnergy}, {"QQ", headUnsupported}};
    for (const auto& t : types)
        EXPECT_EQ(parsed<Hi>(std::string("*") + t.type + " 1 123456789012 0")->typeCode, t.code) << t.type;
    EXPECT_FALSE(parsed<Hi>("*TH 1 short 3"));  // the name is exactly 12 characters

    EXPECT_EQ(parsed<Ht>("*BT")->value, headThermopileBeamTrack);
    EXPECT_EQ(parsed<Ht>("* CP\n")->value, headPyroelectricCp);
    // Here an unknown code reads as disconnected, unlike in Hi, where it reads as unsupported.
    EXPECT_EQ(parsed<Ht>("*ZZ")->value, headDisconnected);
    EXPECT_FALSE(parsed<Ht>("*1"));
}

TEST(DeviceCommandParse, Numbers) {
    EXPECT_EQ(parsed<Gu>("*3\n")->value, 3);
    // Reading stops at the first character that cannot belong to the number; the rest is ignored.
    EXPECT_EQ(parsed<Rr>("*-12abc")->value, -12);
    EXPECT_EQ(parsed<Ad>("*99999999999")->value, 2147483647);  // saturated, as a 32-bit long
    EXPECT_EQ(parsed<Sr>("*x")->value, 0);                      // no number reads 0
    EXPECT_DOUBLE_EQ(parsed<Sa>("*0.01234\n")->value, 0.01234);
    EXPECT_FALSE(parsed<Gu>("?ERR"));

    // Both ends of the accepted ranges are pinned: 10000 passes for Ep and 10001 does not, 200000
    // passes for Aapc and 200001 does not, and 0 is refused by both.
    EXPECT_FALSE(parsed<Ep>("*0"));
    EXPECT_FALSE(parsed<Ep>("*10001"));
    EXPECT_EQ(parsed<Ep>("*10000")->value, 10000);
    EXPECT_FALSE(parsed<Aapc>("*0"));
    EXPECT_FALSE(parsed<Aapc>("*200001"));
    EXPECT_EQ(parsed<Aapc>("*200000")->value, 200000);
    EXPECT_EQ(parsed<Ev>("*1\n")->value, 1);
    EXPECT_EQ(parsed<Ts>("*2\n")->value, 2);
    EXPECT_FALSE(parsed<Ev>("*3\n"));
    // A two-digit number is refused as a whole, not read as its first digit.
    EXPECT_FALSE(parsed<Ts>("*12\n"));
}

TEST(DeviceCommandParse, Texts) {
    EXPECT_EQ(parsed<Ii>("*AM 1234567 R1\n")->text, "1234567");
    // The middle field is taken only when another field follows it.
    EXPECT_FALSE(parsed<Ii>("*AM 1234567"));
    EXPECT_EQ(parsed<Hrrl>("*A=0 B=1 SA1.05\r\n")->text, "A=0 B=1 SA1.05");
    // Leading blanks are skipped and the text ends before a '|' or a '^'.
    EXPECT_EQ(parsed<Hrrl>("*  text|more")->text, "text");
    EXPECT_EQ(parsed<Hrrl>("*x^y")->text, "x");
    EXPECT_EQ(parsed<Aw>("")->text, "");  // accepted whatever it holds
    EXPECT_EQ(parsed<Aw>("*DISCRETE 1 633\n")->text, "*DISCRETE 1 633\n");
    // One-letter codes expand to the full unit. The superscript two is the single byte 0xB2, since
    // this text is 8-bit and not UTF-8. A longer unit such as "mW" passes through unchanged.
    EXPECT_EQ(parsed<Si>("*w")->text, "W/cm\xB2");
    EXPECT_EQ(parsed<Si>("*j\n")->text, "J/cm\xB2");
    EXPECT_EQ(parsed<Si>("*l")->text, "lx");
    EXPECT_EQ(parsed<Si>("*c")->text, "fc");
    EXPECT_EQ(parsed<Si>("*u")->text, "lm");
    EXPECT_EQ(parsed<Si>("*mW")->text, "mW");
}

TEST(DeviceCommandParse, ReadingsAndPosition) {
    auto sp = parsed<Sp>("*1.234E-3\n");
    ASSERT_TRUE(sp);
    EXPECT_DOUBLE_EQ(sp->value, 1.234e-3);
    EXPECT_FALSE(sp->overload);
    EXPECT_TRUE(parsed<Se>("*OVER")->overload);

    auto bt = parsed<Bt>("*F 8000 X 0.5 Y -0.2 S 1.1\n");
    ASSERT_TRUE(bt);
    // The number after F is hexadecimal, so "8000" is 0x8000 and not eight thousand.
    EXPECT_EQ(bt->reading.flags, 0x8000u);
    EXPECT_DOUBLE_EQ(bt->reading.x, 0.5);
    EXPECT_DOUBLE_EQ(bt->reading.y, -0.2);
    EXPECT_DOUBLE_EQ(bt->reading.size, 1.1);
    EXPECT_TRUE(bt->reading.positionValid);
    // All the fields must be present; a reply that ends after X is refused.
    EXPECT_FALSE(parsed<Bt>("*F 0 X 0.5"));

    auto bi2 = parsed<Bi2>("*3 0");
    EXPECT_TRUE(bi2->positionEnabled);
    EXPECT_TRUE(bi2->sizeEnabled);
    // 3 switches on both position and size, while 2 leaves position off.
    EXPECT_FALSE(parsed<Bi2>("*2 0")->positionEnabled);
    EXPECT_DOUBLE_EQ(parsed<Bi5>("*10.0 12.5")->second, 12.5);
    auto qp = parsed<Qp>("*X 0.12 Y -0.05\n");
    EXPECT_DOUBLE_EQ(qp->first, 0.12);
    EXPECT_DOUBLE_EQ(qp->second, -0.05);
}

TEST(DeviceCommandParse, EventFlagsAndZeroing) {
    // The reply is one hexadecimal digit used as bit flags. C is binary 1100, so the setting and
    // filter flags are set and the sensor and range flags stay clear; 1 sets the sensor flag. G is
    // no hexadecimal digit and is refused.
    auto ge = parsed<Ge>("*C\n");
    ASSERT_TRUE(ge);
    EXPECT_FALSE(ge->sensorChanged);
    EXPECT_FALSE(ge->rangeChanged);
    EXPECT_TRUE(ge->settingChanged);
    EXPECT_TRUE(ge->filterChanged);
    EXPECT_TRUE(parsed<Ge>("*1")->sensorChanged);
    EXPECT_FALSE(parsed<Ge>("*G"));

    // Walks the enumeration as a range, so its values must stay consecutive and in the same order
    // as ZeroingStatusTexts.
    for (int status = zeroFailed; status <= zeroCompleted; ++status)
        EXPECT_EQ(parsed<Zq>(std::string("*") + ZeroingStatusTexts[status] + "\n")->status, status);
    // Calls parse() directly because parsed() would discard the result: after a refused reply the
    // status must still read as not started.
    Zq::Result kept;
    EXPECT_FALSE(Zq::parse("*ZEROING", kept));
    EXPECT_EQ(kept.status, zeroNotStarted);
    // An abort also succeeds when no zeroing had been started, but not when it had already
    // completed.
    EXPECT_TRUE(parsed<Za>("*ZEROING ABORTED"));
    EXPECT_TRUE(parsed<Za>("*ZEROING NOT STARTED"));
    EXPECT_FALSE(parsed<Za>("*ZEROING COMPLETED"));
    EXPECT_TRUE(parsed<Zs>("*SAVED\n"));
    EXPECT_FALSE(parsed<Zs>("?NOT COMPLETED\n"));
}

TEST(DeviceCommandParse, CalibrationFactorsAndDates) {
    auto cq = parsed<Cq>("*1.0000 0.9850 1.0000 0.000123\n");
    ASSERT_TRUE(cq);
    EXPECT_DOUBLE_EQ(cq->overall, 1.0);
    // The second number is the laser factor and the fourth is the sensitivity.
    EXPECT_DOUBLE_EQ(*cq->laser, 0.985);
    EXPECT_DOUBLE_EQ(*cq->sensitivity, 0.000123);
    auto shortCq = parsed<Cq>("*1.5");
    ASSERT_TRUE(shortCq);
    // Compares the optional itself, so an empty one would fail here too.
    EXPECT_EQ(shortCq->sensitivity, 0.0);  // always set; absent reads 0

    EXPECT_DOUBLE_EQ(*parsed<Rq>("*1.0000")->factor, 1.0);
    // This refusal is a valid answer: it is accepted without a factor, so a caller can tell it
    // from a reply that could not be read.
    auto unsupported = parsed<Rq>("?NOT SUPPORTED\n");
    ASSERT_TRUE(unsupported);
    EXPECT_FALSE(unsupported->factor);
    EXPECT_FALSE(parsed<Rq>("?BAD"));

    // Dates come as day-month-year.
    auto dc = parsed<Dc>("*15-3-2025 29-2-2024\n");
    ASSERT_TRUE(dc);
    ASSERT_TRUE(dc->first && dc->second);
    EXPECT_EQ(dc->first->year(), 2025);
    EXPECT_EQ(dc->first->month(), TimeUtil::march);
    EXPECT_EQ(dc->first->day(), 15);
    EXPECT_EQ(dc->second->year(), 2024);
    EXPECT_EQ(dc->second->month(), TimeUtil::february);
    EXPECT_EQ(dc->second->day(), 29);
    // The shape is right but neither date exists: February has no 31st, and year 0 is not taken.
    auto bad = parsed<Dc>("*31-2-2020 1-1-0");
    ASSERT_TRUE(bad);  // accepted, with no dates
    EXPECT_FALSE(bad->first);
    EXPECT_FALSE(bad->second);
    EXPECT_FALSE(parsed<Dc>("*29-2-1900 1-13-2020")->first);  // 1900 is no leap year
    // Two dates are required; a single one is refused outright.
    EXPECT_FALSE(parsed<Dc>("*1-1-2020"));
}

TEST(DeviceCommandParse, Wavelengths) {
    // Outcome 0 is success, 1 a wavelength that is not acceptable and 2 an index without one.
    // Error replies are accepted so that the caller learns which case it was, and each error is
    // recognised in two wordings.
    EXPECT_EQ(parsed<Wi>("*")->outcome, 0);
    EXPECT_EQ(parsed<Wi>("?WAVELENGTH OUT OF RANGE")->outcome, 1);
    EXPECT_EQ(parsed<Wi>("? BAD WL")->outcome, 1);
    EXPECT_EQ(parsed<Wi>("?NO WL DEFINED AT INDEX")->outcome, 2);
    EXPECT_EQ(parsed<Wi>("?NO WAVELENGTH DEFINED AT SELECTED INDEX")->outcome, 2);
    EXPECT_FALSE(parsed<Wi>("?FOO"));
}

TEST(DeviceCommandParse, MeasuringModes) {
    auto mm = parsed<Mm>("*3 1 2 3 17\n");
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->current, 3);
    // The first number is the current mode and the rest are the list. Of 1 2 3 17 only 2 and 3 are
    // kept.
    EXPECT_EQ(mm->modes, (std::vector<std::int32_t>{2, 3}));
    // The list may be missing altogether.
    EXPECT_EQ(parsed<Mm>("*2")->modes.size(), 0u);
    EXPECT_FALSE(parsed<Mm>("?"));
}

struct ChoiceCase {
    std::string reply;
    bool accepted;
    // These defaults let a refused row give just the reply and the flag; its index and choices are
    // not compared.
    std::int32_t index = 0;
    std::vector<std::wstring> choices = {};
};

TEST(DeviceCommandParse, ChoiceLists) {
    // The reply counts choices from 1 and the result from 0, so "*2" gives index 1. In the 8-bit
    // row, byte 0x80 becomes the euro sign, which is its Windows-1252 meaning; in Latin-1 it would
    // be a control character.
    const ChoiceCase cases[] = {
        {"*1 NONE GREEN\n", true, 0, {L"NONE", L"GREEN"}},
        {"*2 NONE GREEN\n", true, 1, {L"NONE", L"GREEN"}},
        {"*1 NONE GREEN", true, 0, {L"NONE", L"GREEN"}},  // the pattern's "\s+" ends at the first choice
        {"*1\n", false},                                  // no choice
        {"*1", false},                                    // nothing after the index
        {"*3 NONE GREEN\n", false},                       // past the list
        {"*0 NONE\n", false},                             // before the list: never reaches a setting
        {"*-4 A B\n", false},
        {"*1 caf\xE9 \x80uro\n", true, 0, {L"caf\u00E9", L"\u20ACuro"}},  // 8-bit text
        {"?NO\n", false},
    };
    for (const auto& c : cases) {
        ChoiceList result;
        EXPECT_EQ(Fq::parse(c.reply, result), c.accepted) << c.reply;
        if (!c.accepted) continue;
        EXPECT_EQ(result.index, c.index) << c.reply;
        EXPECT_EQ(result.choices, c.choices) << c.reply;
    }
}

TEST(DeviceCommandParse, PulseLengthsAndAnalogOutput) {
    auto pl = parsed<Pl>("*2 30ns 1us 0.5uJ\n");
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->choices, (std::vector<std::wstring>{L"30ns", L"1\u00B5s", L"0.5\u00B5J"}));
    EXPECT_EQ(pl->index, 1);
    // An empty list is valid here, and so is index 0, which gives no choices. Fq refuses both.
    auto none = parsed<Pl>("*\n");  // a head without pulse lengths
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->choices.empty());
    EXPECT_TRUE(parsed<Pl>("*0 30ns\n")->choices.empty());
    EXPECT_FALSE(parsed<Pl>("?\n"));

    // The reply holds the voltage itself, not a position: 5 is found at index 2 of the fixed list
    // 1, 2, 5, 10. A voltage outside the list, such as 7, falls back to index 0.
    const struct {
        const char* reply;
        std::int32_t index;
    } ds[] = {{"*1 ", 0}, {"*2\n", 1}, {"*5\n", 2}, {"*10\n", 3}, {"*7\n", 0}};
    for (const auto& d : ds) {
        auto r = parsed<Ds>(d.reply);
        ASSERT_TRUE(r) << d.reply;
        EXPECT_EQ(r->index, d.index) << d.reply;
        EXPECT_EQ(r->choices, (std::vector<std::wstring>{L"1V", L"2V", L"5V", L"10V"}));
    }
    EXPECT_FALSE(parsed<Ds>("*10"));  // no trailing white space
}

TEST(DeviceCommandParse, Ranges) {
    auto autoRange = parsed<Ar>("*0 AUTO 3W 300mW\n");
    ASSERT_TRUE(autoRange);
    EXPECT_EQ(autoRange->choices, (std::vector<std::wstring>{L"AUTO", L"3W", L"300mW"}));
    // Numbering starts at -1 when the list opens with AUTO, and at -2 when dBm comes before it.
    // The index is the reply's number less the first one: 0 - (-1) = 1.
    EXPECT_EQ(autoRange->firstNumber, -1);
    EXPECT_EQ(autoRange->index, 1);
    EXPECT_EQ(parsed<Ar>("*-1 AUTO 30W 3W\n")->index, 0);

    auto dbm = parsed<Ar>("*-2 dBm AUTO 3mW 300uW\n");
    ASSERT_TRUE(dbm);
    EXPECT_EQ(dbm->firstNumber, -2);
    EXPECT_EQ(dbm->index, 0);
    EXPECT_EQ(dbm->choices[3], L"300\u00B5W");

    auto area = parsed<Ar>("*0 3mJ/cm^2 30uJ/cm^2\n");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->choices, (std::vector<std::wstring>{L"3mJ/cm\u00B2", L"30\u00B5J/cm\u00B2"}));

    // A "u" becomes the micro sign only directly after a digit or a dot and with another character
    // behind it. So "3uW" changes, while "3u", "u3" and "3xu" stay; in "2uu" only the first one
    // changes.
    auto micro = parsed<Ar>("*0 3u 3uW .uX u3 3.5uJ 3xu 2uu\n");
    ASSERT_TRUE(micro);
    EXPECT_EQ(micro->choices,
              (std::vector<std::wstring>{L"3u", L"3\u00B5W", L".\u00B5X", L"u3", L"3.5\u00B5J", L"3xu", L"2\u00B5u"}));

    EXPECT_FALSE(parsed<Ar>("*3 3W 300mW\n"));    // index 3 with two choices
    EXPECT_FALSE(parsed<Ar>("*-1 3W 300mW\n"));   // AUTO asked of a list without it
    EXPECT_FALSE(parsed<Ar>("*-3 AUTO 3W\n"));
    EXPECT_FALSE(parsed<Ar>("*0\n"));
}

TEST(DeviceCommandParse, PyroelectricThreshold) {
    auto ut = parsed<Ut>("*550 100 9900");
    ASSERT_TRUE(ut);
    EXPECT_EQ(ut->lowerBound, 100);
    // The numbers are in hundredths of a percent: 550 is 5.5%, or 0.055 as a fraction.
    EXPECT_DOUBLE_EQ(ut->value, 0.055);
    EXPECT_EQ(ut->firstPercentage, 2);
    // Bounds of 100 to 9900 give 1% to 99%, with the lowest shown as "Min". Entry i therefore
    // stands for i + 1 percent, and 5.5% rounds up to 6%, at index 5.
    ASSERT_EQ(ut->choices.size(), 99u);
    EXPECT_EQ(ut->choices.front(), L"Min");
    EXPECT_EQ(ut->choices[1], L"2%");
    EXPECT_EQ(ut->choices.back(), L"99%");
    EXPECT_EQ(ut->index, 5);
    EXPECT_EQ(ut->choices[5], L"6%");

    EXPECT_EQ(parsed<Ut>("*100 100 500")->index, 0);
    // Bounds 100 to 500 give five entries, so 9% ends on the last one, index 4.
    EXPECT_EQ(parsed<Ut>("*900 500 100")->index, 4);      // bounds in either order; clamped to 5%
    EXPECT_EQ(parsed<Ut>("*\n")->choices.size(), 0u);     // a bare "*" is taken, with nothing filled
    EXPECT_FALSE(parsed<Ut>("*0 -2147483648 2147483647")); // no real threshold list
    EXPECT_FALSE(parsed<Ut>("?"));
}

TEST(DeviceCommandParse, BeamModeAvailability) {
    auto both = parsed<Bq>("*1 OFF ON\n");
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->firstAvailable);
    EXPECT_TRUE(both->secondAvailable);
    auto second = parsed<Bq>("*2 N/A ON\n");
    ASSERT_TRUE(second);
    // "N/A" marks a choice as unavailable, but it keeps its place, so the second choice still has
    // index 1.
    EXPECT_FALSE(second->firstAvailable);
    EXPECT_EQ(second->index, 1);
    auto one = parsed<Bq>("*1 ON\n");  // no second choice: not available
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->secondAvailable);
    // At least one of the two choices must be available.
    EXPECT_FALSE(parsed<Bq>("*1 N/A N/A\n"));
    EXPECT_FALSE(parsed<Bq>("*0 OFF ON\n"));
}

TEST(DeviceCommandParse, AveragingPeriods) {
    auto aq = parsed<Aq>("*2 NONE 0.5sec 3min\n");
    ASSERT_TRUE(aq);
    // Periods are converted to milliseconds: 0.5sec is 500, 3min is 180000 and NONE is 0.
    EXPECT_EQ(aq->periodsMs, (std::vector<std::int32_t>{0, 500, 180000}));
    // The shown texts are rewritten too: a blank goes before the unit, and 0.5 becomes the
    // one-half sign.
    EXPECT_EQ(aq->choices, (std::vector<std::wstring>{L"NONE", L"\u00BD sec", L"3 min"}));
    EXPECT_EQ(aq->index, 1);
    EXPECT_EQ(parsed<Aq>("*1 1hour 10min\n")->choices[1], L"10 min");
    EXPECT_EQ(parsed<Aq>("*1 99999999hour\n")->periodsMs[0], 2147483647);  // saturated
    // One unknown unit refuses the whole reply, even though the other entry is good.
    EXPECT_FALSE(parsed<Aq>("*1 NONE 5days\n"));
    // A digit is required before the decimal point.
    EXPECT_FALSE(parsed<Aq>("*1 .5sec\n"));
}

// The tables are indexed by the enumerations, so a reordered enumerator or text shows up here.
// Variants of a head share the family's name: headThermopileBc is shown as plain "Thermopile". The
// status texts are narrow strings because replies are matched against them.
TEST(DeviceCommandTables, NamesAndTexts) {
    EXPECT_STREQ(SensorTypeNames[headUnsupported], L"Unsupported sensor");
    EXPECT_STREQ(SensorTypeNames[headDisconnected], L"Sensor disconnected");
    EXPECT_STREQ(SensorTypeNames[headThermopileBc], L"Thermopile");
    EXPECT_STREQ(SensorTypeNames[headPhotodiodeLumen], L"Photodiode");
    EXPECT_STREQ(SensorTypeNames[headPdEnergy], L"PD Energy");
    EXPECT_STREQ(SensorTypeNames[headPyroelectricCp], L"Pyroelectric");
    EXPECT_STREQ(SensorTypeNames[headRp], L"RP");
    EXPECT_STREQ(ZeroingStatusTexts[zeroFailed], "ZEROING FAILED");
    EXPECT_STREQ(ZeroingStatusTexts[zeroCompleted], "ZEROING COMPLETED");
}

}  // namespace
