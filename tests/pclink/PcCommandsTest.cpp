// The PC command parser: framing, the word table and every parameter rule,
// as one table of received texts and what becomes of them.

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <random>
#include <sstream>

#include "pclink/PcCommands.h"
#include "tests/pclink/DescribeMessage.h"

namespace {

using pclinktest::Describe;
using pclinktest::visible;

// What the parser makes of a text: the message, or its answer in quotes.
std::string outcome(const std::string& received) {
    // A null message means the text was refused, and answer then holds the reply for the PC. The
    // quotes keep such a reply apart from a described message.
    PcCommands::Parsed parsed = PcCommands::parse(received);
    if (!parsed.message) return "\"" + parsed.answer + "\"";
    Describe d;
    parsed.message->accept(d);
    return d.text;
}

TEST(PcCommands, TheTableHoldsFortyTwoWordsInOrder) {
    std::string words;
    // A blank follows each word, the last one included, so the expected string has to end in one
    // too.
    for (const auto& entry : PcCommands::PcCommandTable) words += std::string(entry.word) + " ";
    EXPECT_EQ(words,
              "VE VF VB II AZ KF AE GE MM BQ FS FP FE FB ZE ZA ZS ZQ CS HW RE SD HP KP WS WK RK DI SK CD QD CT QT MZ BV "
              "BS RC AD CV HRPR HRPW DE ");
}

// The expected column shows parameters after conversion. "$RK 10 2\r" gives 16 because the address
// is hexadecimal, and "$MZ 528\r" gives 1, the place of 528 in the row 417, 528, 639.
TEST(PcCommands, EveryTextGetsItsMessageOrItsAnswer) {
    // The WK checksum is the sum of address, count and data words, cut to 16 bits: 0x0010 + 2 + 1
    // + 2 = 0x0015, and 0xFFFF + 1 + 0xFFFF = 0x1FFFF becomes 0xFFFF. The count is judged before
    // the sum: in "$WK 0010 2 0001 0002\r" one data word is left beside the checksum, so the reply
    // is the count error although the sum is wrong as well.
    const struct {
        // As a C string this cannot carry a zero byte; the random texts of the framing test cover
        // that one.
        const char* text;
        const char* outcome;
    } cases[] = {
        // Framing and the word.
        {"$VE\r\n", "VeCommand"},
        {"$ve\r", "VeCommand"},
        {"$VE1\r", "VeCommand"},
        {"$VEX\r", "UnknownCommand VEX ''"},
        {"$VE 12\r", "\"?PARAM ERROR\""},
        {"$VE", "\"?NO TERMINATOR\""},
        {"VE\r", "\"?NO DOLLAR\""},
        {"$1\r", "\"?UC '1'\""},
        {"$\r", "\"?UC ''\""},
        {"$A\r", "\"?UC 'A'\""},
        {"$ar 3\n", "UnknownCommand ar ' 3'"},
        {"$VE\n\r", "VeCommand"},  // the LF is white space, the CR the line end
        // One line is one command: no second module command rides along.
        {"$AR 1\n$HC S\r", "\"?NOT RECOGNIZED\""},
        {"$XY\r\r", "\"?NOT RECOGNIZED\""},
        // Words without parameters take white space only.
        {"$VF \r", "VfCommand"},
        {"$VF 1\r", "\"?PARAM ERROR\""},
        {"$HP\r", "HpCommand"},
        {"$ae anything at all\r", "AeCommand"},
        {"$GE?\r", "GeCommand"},
        // AZ carries its text raw, line end and all.
        {"$AZ\r", "\"?PARAM ERROR\""},
        {"$AZ VE\r", "AzCommand ' VE\\r'"},
        {"$AZ$HI\r\n", "AzCommand '$HI\\r\\n'"},
        {"$AZVE\r", "UnknownCommand AZVE ''"},
        // Choices.
        {"$KF3\r", "KfCommand 3"},
        {"$KF\r", "\"?PARAM ERROR\""},
        {"$KF4\r", "\"?PARAM ERROR\""},
        {"$MM\r", "MmCommand 0"},
        {"$MM 16\r", "MmCommand 16"},
        {"$MM 17\r", "\"?PARAM ERROR\""},
        {"$BQ 2\r", "BqCommand 2"},
        {"$BQ 3\r", "\"?PARAM ERROR\""},
        {"$FS\r", "FsCommand 0"},
        {"$FS 10\r", "FsCommand 10"},
        {"$FS 4\r", "\"?PARAM ERROR\""},
        {"$FS 6\r", "\"?PARAM ERROR\""},
        {"$FP\r", "FpCommand ''"},
        {"$FP l\r", "FpCommand 'l'"},
        {"$FP F\r", "FpCommand 'F'"},
        {"$FP l \r", "\"?PARAM ERROR\""},
        {"$CS2\r", "CsCommand 2"},
        {"$CS\r", "CsCommand 0"},
        {"$CS 3\r", "\"?PARAM ERROR\""},
        {"$HW 2\r", "HwCommand 2"},
        {"$HW\r", "\"?PARAM ERROR\""},
        {"$RE\r", "ReCommand 0"},
        {"$RE 2\r", "ReCommand 2"},
        {"$SD 99999999\r", "SdCommand 99999999"},
        {"$SD 123456789\r", "\"?PARAM ERROR\""},
        {"$RC\r", "RcCommand -1"},
        {"$RC 0\r", "RcCommand 0"},
        {"$RC1\r", "RcCommand 1"},
        {"$RC 2\r", "\"?PARAM ERROR\""},
        {"$SK 9\r", "SkCommand 9"},
        {"$SK 10\r", "\"?PARAM ERROR\""},
        {"$MZ 417\r", "MzCommand 0"},
        {"$MZ 528\r", "MzCommand 1"},
        {"$MZ 639 \r", "MzCommand 2"},
        {"$MZ 418\r", "\"?PARAM ERROR\""},
        // Numbers and their bounds, with the device's 32-bit conversions.
        {"$AD 7\r", "AdCommand 7"},
        {"$AD 8\r", "\"?PARAM ERROR\""},
        {"$AD 4294967296\r", "\"?PARAM ERROR\""},
        {"$CV 4294967303\r", "\"?PARAM ERROR\""},
        {"$CV 0\r", "CvCommand 0"},
        {"$WS 4294967294\r", "WsCommand 4294967294"},
        {"$WS 4294967295\r", "\"?PARAM ERROR\""},
        {"$WS 9999999999\r", "\"?PARAM ERROR\""},
        {"$DI -1\r", "DiCommand -1"},
        {"$DI0\r", "DiCommand 0"},
        {"$DI 99999999999\r", "DiCommand 2147483647"},
        {"$DI -99999999999\r", "DiCommand -2147483648"},
        {"$DI\r", "\"?PARAM ERROR\""},
        {"$HRPR 4 31\r", "HrprCommand 4 31"},
        {"$HRPR 5 1\r", "\"?PARAM ERROR\""},
        {"$HRPR 1 32\r", "\"?PARAM ERROR\""},
        {"$HRPW 1 5 1\r", "HrpwCommand 1 5 1"},
        {"$HRPW 1 5 0\r", "HrpwCommand 1 5 0"},
        {"$HRPW 1 5 2\r", "\"?PARAM ERROR\""},
        {"$RK 10 2\r", "RkCommand 16 2"},
        {"$RK 3FF 8\r", "RkCommand 1023 8"},
        {"$RK 10 9\r", "\"?PARAM ERROR\""},
        {"$RK 12345 1\r", "\"?PARAM ERROR\""},
        // Date and time.
        {"$CD 02/29/2024\r", "CdCommand 2024-2-29"},
        {"$CD 02/29/2023\r", "\"?PARAM ERROR\""},
        {"$CD 13/01/2020\r", "\"?PARAM ERROR\""},
        {"$CD 01/01/2071\r", "\"?PARAM ERROR\""},
        {"$CD 12/31/2000\r", "CdCommand 2000-12-31"},
        {"$CD 00/10/2020\r", "\"?PARAM ERROR\""},
        {"$CT 23:59\r", "CtCommand 23:59:0"},
        {"$CT 24:00\r", "\"?PARAM ERROR\""},
        {"$CT 12:60\r", "\"?PARAM ERROR\""},
        // EEPROM writes with their count and checksum.
        {"$WK 0010 2 0001 0002 0015\r", "WkCommand 16 1 2"},
        {"$WK 0010 2 0001 0002 0016\r", "\"?CHECKSUM ERROR\""},
        {"$WK 0010 3 0001 0002 0016\r", "\"?COUNT ERROR\""},
        {"$WK 0010 2 0001 0002\r", "\"?COUNT ERROR\""},  // the last word is taken as the checksum
        {"$WK 0010 1\r", "\"?PARAM ERROR\""},
        {"$WK 0010 1 0001\r", "\"?PARAM ERROR\""},
        {"$WK FFFF 1 FFFF FFFF\r", "WkCommand 65535 65535"},  // the sum wraps at 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.outcome) << visible(c.text);
}

// The hand-made cut must be the expression's, for every text.
PcCommands::Framing byExpression(const std::string& text) {
    // Static, so the expression is compiled once and not for each of the thousands of texts.
    static const boost::regex expression = [] {
        boost::regex e;
        // The locale has to be set before assign, because imbue discards an expression already
        // compiled. The classic locale limits [[:alpha:]] to ASCII letters, so the bytes C4 and D6
        // do not form a word.
        e.imbue(std::locale::classic());
        // Each group may be empty and the dot also takes CR, LF and zero bytes, so any text
        // matches. The lazy third group grows only until the rest is a single line end:
        // "$VE\r\r\n" gives the parameters "\r" and the line end "\r\n". One letter is too short
        // for a word, so "$V\r" has the parameters "V".
        e.assign(R"((\$)?([[:alpha:]]{2,})?(.*?)(\r\n|\r|\n)?)", boost::regex::perl);
        return e;
    }();
    boost::smatch m;
    EXPECT_TRUE(boost::regex_match(text, m, expression));
    PcCommands::Framing f;
    // A group that took no part yields an empty str(), so its presence has to be read from
    // matched.
    f.dollar = m[1].matched;
    f.hasWord = m[2].matched;
    f.word = m[2].str();
    f.parameters = m[3].str();
    f.hasLineEnd = m[4].matched;
    f.lineEnd = m[4].str();
    return f;
}

void expectSameFraming(const std::string& text) {
    const PcCommands::Framing a = PcCommands::frame(text);
    const PcCommands::Framing b = byExpression(text);
    EXPECT_EQ(a.dollar, b.dollar) << visible(text);
    EXPECT_EQ(a.hasWord, b.hasWord) << visible(text);
    EXPECT_EQ(a.word, b.word) << visible(text);
    EXPECT_EQ(a.parameters, b.parameters) << visible(text);
    EXPECT_EQ(a.hasLineEnd, b.hasLineEnd) << visible(text);
    EXPECT_EQ(a.lineEnd, b.lineEnd) << visible(text);
}

TEST(PcCommands, TheFramingIsTheExpressions) {
    for (const char* text : {"", "$", "\r", "\n", "\r\n", "\n\r", "$VE\r\n", "$V\r", "$VE\n\r\n", "$1VE\r", "VE",
                             "$$VE\r", "$VE\r\r\n", "$\xC4\xD6\r", "$ab\r\n\r"})
        expectSameFraming(text);
    // Random texts over the bytes that matter to the expression.
    std::mt19937 random(23);
    // The array has no terminator, so sizeof counts exactly the nine bytes listed, the zero byte
    // among them. With the generator's fixed seed the same texts come on each run, and a failure
    // can be repeated.
    const char alphabet[] = {'$', 'a', 'Z', '1', ' ', '\r', '\n', '\xE9', '\0'};
    for (int i = 0; i < 3000; ++i) {
        std::string text(random() % 8, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        expectSameFraming(text);
    }
}

// Numbers out of range stop at the nearest bound and do not wrap. The range checks rely on this:
// 4294967296 would wrap to 0 and slip under the AD limit of 7, but it stops at 0xFFFFFFFF and is
// refused.
TEST(PcCommands, ConversionsSaturateAsThirtyTwoBitLongsDo) {
    EXPECT_EQ(PcCommands::toUnsigned32("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(PcCommands::toUnsigned32("4294967296"), 0xFFFFFFFFu);
    EXPECT_EQ(PcCommands::toUnsigned32("99999999999999999999999"), 0xFFFFFFFFu);
    EXPECT_EQ(PcCommands::toUnsigned32("FFFF", 16), 0xFFFFu);
    // A minus sign is taken and the value negated modulo 2^32, as strtoul does.
    EXPECT_EQ(PcCommands::toUnsigned32("-1"), 0xFFFFFFFFu);
    // Empty text converts to 0, so the conversion cannot tell a missing number from a zero; a
    // command that needs one has to check for it separately.
    EXPECT_EQ(PcCommands::toUnsigned32(""), 0u);
    EXPECT_EQ(PcCommands::toSigned32("2147483648"), 2147483647);
    // Written as a difference because 2147483648 does not fit an int, so its negation would have a
    // wider type.
    EXPECT_EQ(PcCommands::toSigned32("-2147483649"), -2147483647 - 1);
    EXPECT_EQ(PcCommands::toSigned32("-12"), -12);
}

}  // namespace
