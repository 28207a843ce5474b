// PC text through the RS232 line cutting and the command parser with every
// parameter rule: the cut must be the parser's expression's, and every text
// gets exactly one of a message or an answer.

#include <boost/regex.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "pclink/PcCommands.h"
#include "pclink/UartRx.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const boost::regex& expression() {
    static const boost::regex e = [] {
        boost::regex r;
        r.imbue(std::locale::classic());
        r.assign(R"((\$)?([[:alpha:]]{2,})?(.*?)(\r\n|\r|\n)?)", boost::regex::perl);
        return r;
    }();
    return e;
}

void parseText(const std::string& text) {
    const PcCommands::Framing f = PcCommands::frame(text);
    boost::smatch m;
    check(boost::regex_match(text, m, expression()));
    check(f.dollar == m[1].matched && f.hasWord == m[2].matched && f.word == m[2].str() &&
          f.parameters == m[3].str() && f.hasLineEnd == m[4].matched && f.lineEnd == m[4].str());
    const PcCommands::Parsed parsed = PcCommands::parse(text);
    check((parsed.message != nullptr) != !parsed.answer.empty());
    // No answer is longer than the longest constant, or the echo of "?UC '...'".
    check(parsed.answer.size() <= std::max<std::size_t>(text.size() + 6, 20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietDebugOutput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // As one USB text, and cut into RS232 lines.
    if (!bytes.empty()) parseText(bytes);
    UartLineFramer framer;
    std::string line;
    for (char c : bytes)
        if (framer.feed(c, line)) {
            check(line.size() <= UartLineFramer::maxLine && line.front() == '$' && line.back() == '\r');
            parseText(line);
        }
    return 0;
}
