/*
 * Feeds small texts to the JSON reader and checks the value that comes back, or the exact message
 * and position of its ParseError. The main table pairs an input with either a Value or a message,
 * and the kind of that second part decides whether a result or an exception counts as the failure.
 * The helpers build expected values, while describe turns a Value into text for failure messages,
 * both directly and through PrintTo, which googletest finds because it stands in Value's own
 * namespace. The later tests cover what the table's comparison leaves out: the sign of zero, the
 * order of members, error positions and the nesting limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "ui/Json.h"

namespace {

using Json::Array;
using Json::Null;
using Json::Object;
using Json::Value;

// Taking a vector of Value lets a braced list mix kinds, as in arr({true, false, Null{}}), where
// each item is converted by itself.
Value arr(std::vector<Value> items) { return Value(Array(items.begin(), items.end())); }
// The members may be listed in another order than in the input, since an Object orders them by
// key.
Value obj(std::initializer_list<std::pair<const std::wstring, Value>> members) { return Value(Object(members)); }
Value str(std::wstring text) { return Value(std::move(text)); }

struct Case {
    std::string input;
    // A bare literal in the table becomes the message, so an expected string value has to be
    // wrapped in str.
    std::variant<Value, const char*> expected;  // the value, or the error message
};

// Meant for reading, not for parsing again: quotes inside a string are not escaped, and each item
// is followed by a comma. [1,2] comes out as [1.000000,2.000000,].
std::string describe(const Value& v) {
    switch (v.index()) {
    case Value::NullKind: return "null";
    case Value::StringKind: {
        std::string out = "\"";
        for (wchar_t c : *v.getIf<std::wstring>()) {
            if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
            else out += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
        }
        return out + "\"";
    }
    // to_string prints six decimals, so two numbers that differ further down look the same in a
    // message although the comparison fails.
    case Value::NumberKind: return std::to_string(*v.getIf<double>());
    case Value::BoolKind: return *v.getIf<bool>() ? "true" : "false";
    case Value::ArrayKind: {
        std::string out = "[";
        for (const Value& e : *v.getIf<Array>()) out += describe(e) + ",";
        return out + "]";
    }
    default: {
        std::string out = "{";
        for (const auto& [k, e] : *v.getIf<Object>()) out += describe(str(k)) + ":" + describe(e) + ",";
        return out + "}";
    }
    }
}

}  // namespace

namespace Json {
// Values in failure messages as JSON-like text.
void PrintTo(const Value& v, std::ostream* out) { *out << describe(v); }
}  // namespace Json

// Some rows need arithmetic. A 1 with 400 zeros and e-390 is 10^(400-390), or 1e10; 400 zeros
// after the point, then a 1 and e401 give 10^(-401+401), or 1. The digits alone would overflow or
// vanish in a double, so the exponent has to count together with them. An exponent of 2147483647
// is still accepted and gives infinity, while one more is an error.
TEST(JsonReader, InputsGiveTheirValueOrTheirExactError) {
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const std::vector<Case> cases = {
        // Structure.
        {"", "Expected more input"},
        {"   ", "Expected more input"},
        {"{}", obj({})},
        {" [ ] ", arr({})},
        {"[1,2,3]", arr({1.0, 2.0, 3.0})},
        {"{\"b\":[true,false,null],\"a\":{\"x\":\"y\"}}",
         obj({{L"a", obj({{L"x", str(L"y")}})}, {L"b", arr({true, false, Null{}})}})},
        {"\t\r\n{ \"a\" : 1 }", obj({{L"a", 1.0}})},
        {"[1,]", "Expected digit"},
        {"[1 2]", "Expected ',' or ']'"},
        {"[01]", "Expected ',' or ']'"},
        {"[1", "Expected more input"},
        {"{\"a\":1,\"a\":2}", "Element already present in object"},
        {"{\"a\" 1}", "Expected ':'"},
        {"{1:2}", "Expected '\"'"},
        {"{\"a\":1,}", "Expected '\"'"},
        {"{\"a\":1 \"b\":2}", "Expected ',' or '}'"},
        // Byte-order mark and trailing text.
        {"\xEF\xBB\xBF{}", "Expected digit"},
        {"[1] trailing words", arr({1.0})},
        {"{} {", obj({})},
        // Words.
        {"[true,false,null]", arr({true, false, Null{}})},
        {"[truex]", "Expected ',' or ']'"},
        {"[tru]", "Expected 'true'"},
        {"[fals", "Expected more input"},
        {"[nulL]", "Expected 'null'"},
        {"[falsy]", "Expected 'false'"},
        // Numbers.
        {"[1.5e2]", arr({150.0})},
        {"[0,-7,12.25,1e+2,1E-2,0.5e1]", arr({0.0, -7.0, 12.25, 100.0, 0.01, 5.0})},
        {"[0.3,0.1]", arr({0.3, 0.1})},
        {"[1e]", "Expected digit for exponent"},
        {"[1e+]", "Expected digit for exponent"},
        {"[1.]", "Expected digit after '.'"},
        {"[.5]", "Expected digit"},
        {"[- 1]", "Expected digit"},
        {"[+1]", "Expected digit"},
        {"[-]", "Expected digit"},
        {"[1e2147483647,-1e400,1e-400]", arr({inf, -inf, 0.0})},
        {"[1e2147483648]", "Exponent out of range"},
        {"[1e-99999999999999999999]", "Exponent out of range"},
        {"[1" + std::string(400, '0') + ".0e-390]", arr({1e10})},
        {"[0." + std::string(400, '0') + "1e401]", arr({1.0})},
        {"5", "Expected more input"},  // a number ends at the character after it
        // Strings and escapes.
        {"[\"\\\"\\/\\\\\\b\\f\\n\\r\\t\\u00e9\\u0000\"]", arr({str(std::wstring(L"\"/\\\b\f\n\r\t\u00e9") + L'\0')})},
        {"[\"\\x\"]", "Illegal escape character"},
        {"[\"\\u12G4\"]", "Expected hex digit"},
        {"[\"a\tb\"]", "Illegal character in string"},
        {"[\"a", "Expected more input"},
        // Surrogates: a pair of escapes is one code point.
        {"[\"\\uD83D\\uDE00\"]", arr({str(std::wstring(1, static_cast<wchar_t>(0x1F600)))})},
        {"[\"\\ud83d\\ude00!\"]", arr({str(std::wstring(1, static_cast<wchar_t>(0x1F600)) + L"!")})},
        {"[\"\\uDE00\"]", "Low surrogate illegal here"},
        {"[\"\\uD83Dx\"]", "Expected '\\u' for low surrogate"},
        {"[\"\\uD83D\\n\"]", "Expected '\\u' for low surrogate"},
        {"[\"\\uD83D\\u0041\"]", "Expected low surrogate"},
        {"[\"\\uD83D\\uD83D\"]", "Expected low surrogate"},
        // UTF-8.
        {"[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]", arr({str(std::wstring(L"\u00e9\u20ac") + static_cast<wchar_t>(0x1F600))})},
        {"[\"\xED\xA0\x80\"]", "Invalid character (lone surrogate?)"},
        {"[\"\xC0\x80\"]", "Bad UTF-8: overlong sequence"},
        {"[\"\xE0\x80\x80\"]", "Bad UTF-8: overlong sequence"},
        {"[\"\xF0\x80\x80\x80\"]", "Bad UTF-8: overlong sequence"},
        {"[\"\xF4\x90\x80\x80\"]", "Bad UTF-8: out of Unicode range"},
        {"[\"\xF8\x80\"]", "Bad UTF-8: invalid lead byte"},
        {"[\"\x80\"]", "Bad UTF-8: unexpected trail byte"},
        {"[\"\xC3", "Bad UTF-8: expected trail byte"},
        {"[\"\xE2\x82(\"]", "Bad UTF-8: unexpected non-trail byte"},
        {"\x80", "Bad UTF-8: unexpected trail byte"},
        {"[\xC3\xA9]", "Expected digit"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Some inputs run to over 400 characters, so the trace shows the first 60.
        SCOPED_TRACE(c.input.size() > 60 ? c.input.substr(0, 60) + "..." : c.input);
        // The alternative is itself a pointer, hence the pointer to a pointer; null means that the
        // row expects a value.
        if (const char* const* message = std::get_if<const char*>(&c.expected)) {
            try {
                const Value v = Json::parse(c.input);
                ADD_FAILURE() << "parsed as " << describe(v) << ", expected \"" << *message << "\"";
            } catch (const Json::ParseError& e) {
                EXPECT_STREQ(e.what(), *message);
            }
        } else {
            try {
                const Value v = Json::parse(c.input);
                // Numbers are compared exactly: 0.3 has to parse to the same double that the
                // compiler makes of it.
                EXPECT_EQ(v, std::get<Value>(c.expected));
            } catch (const Json::ParseError& e) {
                ADD_FAILURE() << "error \"" << e.what() << "\"";
            }
        }
    }
}

// -0.0 equals 0.0, so a comparison of values cannot see a lost sign; signbit can.
TEST(JsonReader, MinusZeroKeepsItsSign) {
    const Value v = Json::parse("[-0, -0.0e5]");
    for (const Value& e : *v.getIf<Array>()) {
        // An ASSERT, because the lines below dereference getIf, which needs the element to be a
        // number.
        ASSERT_TRUE(e.is<double>());
        EXPECT_EQ(*e.getIf<double>(), 0.0);
        EXPECT_TRUE(std::signbit(*e.getIf<double>()));
    }
}

TEST(JsonReader, ObjectMembersAreVisitedInKeyOrder) {
    const Value v = Json::parse("{\"b\":1,\"a\":2,\"B\":3,\"\xC3\xA9\":4}");
    std::vector<std::wstring> keys;
    for (const auto& [key, value] : *v.getIf<Object>()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"B", L"a", L"b", L"\u00e9"}));
}

TEST(JsonReader, ErrorsSayWhereTheFaultStands) {
    struct Where {
        std::string input;
        int line;
        int column;
    };
    const Where cases[] = {
        {"{\n  \"a\": 1,\n  \"a\": 2\n}", 3, 3},  // the repeated key
        {"[\"\xC3\xA9\", x]", 1, 7},              // columns count characters, not bytes
        {"[1,\r\n 2 3]", 2, 4},
        {"[1,\n", 2, 1},                          // out of input: the end
        {"{\"a\":[\"\xC0\x80\"]}", 1, 8},         // a bad sequence: its first byte
    };
    for (const Where& w : cases) {
        SCOPED_TRACE(w.input);
        try {
            Json::parse(w.input);
            ADD_FAILURE() << "parsed";
        } catch (const Json::ParseError& e) {
            EXPECT_EQ(e.line(), w.line);
            EXPECT_EQ(e.column(), w.column);
        }
    }
}

TEST(JsonReader, NestingIsBoundedInsteadOfExhaustingTheStack) {
    // Puts a 0 inside depth levels: nested(2, "[", "]") gives [[0]].
    auto nested = [](int depth, const char* open, const char* close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "0";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    EXPECT_NO_THROW(Json::parse(nested(Json::maxNestingDepth, "[", "]")));
    EXPECT_NO_THROW(Json::parse(nested(Json::maxNestingDepth, "{\"k\":", "}")));
    // The depth equal to the limit passes above and one more fails here. The million open brackets
    // are never closed, yet the error must be the nesting one: the reader has to stop at the limit
    // and not run on to the end of the input.
    for (const std::string& deep : {nested(Json::maxNestingDepth + 1, "[", "]"), nested(Json::maxNestingDepth + 1, "{\"k\":", "}"),
                                    std::string(1000000, '[')}) {
        try {
            Json::parse(deep);
            ADD_FAILURE() << "parsed " << deep.size() << " bytes";
        } catch (const Json::ParseError& e) {
            // The depths come from maxNestingDepth but the number is spelled out here, so a new
            // limit in the message needs a change in this line too.
            EXPECT_STREQ(e.what(), "Nesting deeper than 256 levels");
        }
    }
}
