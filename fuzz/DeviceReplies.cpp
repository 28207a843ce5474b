// Every reply parser of the analog module's command words on any reply.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sensor/DeviceCommands.h"

namespace {

// Word supplies both the Result type and the static parse. Each call gets its own Result, so no
// parser sees fields filled by another. What parse reports is not looked at: only a crash, a
// sanitizer report or an escaping exception fails the run.
template <typename Word>
void parse(const std::string& reply) {
    typename Word::Result result;
    Word::parse(reply, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built with an explicit size, so zero bytes inside the input stay part of the reply.
    const std::string reply(reinterpret_cast<const char*>(data), size);
    using namespace DeviceCommand;
    // The same reply goes to every word listed, whichever word it would really answer. A parser is
    // covered only if it has a line here.
    parse<Ve>(reply);
    parse<Ii>(reply);
    parse<Hi>(reply);
    parse<Ht>(reply);
    parse<Vh>(reply);
    parse<Sp>(reply);
    parse<Se>(reply);
    parse<Bt>(reply);
    parse<Ar>(reply);
    parse<Aw>(reply);
    parse<Gu>(reply);
    parse<Si>(reply);
    parse<Bi2>(reply);
    parse<Bi5>(reply);
    parse<Qp>(reply);
    parse<Za>(reply);
    parse<Ze>(reply);
    parse<Zq>(reply);
    parse<Zs>(reply);
    parse<Ge>(reply);
    parse<Rr>(reply);
    parse<Sa>(reply);
    parse<Sr>(reply);
    parse<Hrrl>(reply);
    parse<Ic>(reply);
    parse<Mm>(reply);
    parse<Fq>(reply);
    parse<Et>(reply);
    parse<Dq>(reply);
    parse<Pl>(reply);
    parse<Ut>(reply);
    parse<Wn>(reply);
    parse<Wi>(reply);
    parse<Wl>(reply);
    parse<We>(reply);
    parse<Ma>(reply);
    parse<Ds>(reply);
    parse<Rq>(reply);
    parse<Bq>(reply);
    parse<Dc>(reply);
    parse<Aq>(reply);
    parse<Wr>(reply);
    parse<Ad>(reply);
    parse<Ts>(reply);
    parse<Ev>(reply);
    parse<Ep>(reply);
    parse<Aapc>(reply);
    parse<Hrdn>(reply);
    parse<Wd>(reply);
    parse<Cq>(reply);
    parse<Hc>(reply);
    parse<So>(reply);
    parse<Xp>(reply);
    return 0;
}
