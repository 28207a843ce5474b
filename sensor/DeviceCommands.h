#pragma once
// The analog module's command words: for each word its parameters, the
// formatter that writes the command text, its result record and the parser
// that reads the module's reply into it.
//
// A command line is "$", the command text and "\n". The module answers with
// "*" and its data when it took the command, "?" and a reason when it did
// not. Parsers search for their pattern anywhere in the reply; a refused
// reply is a bad reply for the caller (it never throws). Choice indexes that
// point outside their list are refused here, so no caller can use them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/HeadType.h"
#include "core/TimeUtil.h"
#include "sensor/AmReading.h"

namespace DeviceCommand {

// Head type codes of the "HI" answer, refined by "HT".
using core::HeadType;
using enum core::HeadType;
using core::headTypeCount;

enum ZeroStatus : std::int32_t {
    zeroFailed = 0,
    zeroInProgress = 1,
    zeroNotStarted = 2,
    zeroAborted = 3,
    zeroCompleted = 4,
};

// ---- Parameter shapes -------------------------------------------------------

struct NoParameters {};
struct IntParameter {
    std::int32_t value = 0;
};

// ---- Result records ---------------------------------------------------------

struct Acknowledged {};
struct IntResult {
    std::int32_t value = 0;
};
struct TextResult {
    std::string text;
};
struct FlagResult {
    bool ok = false;
};
struct TwoReals {
    double first = 0.0;
    double second = 0.0;
};
// The choices shown to the user and the index of the current one.
struct ChoiceList {
    std::vector<std::wstring> choices;
    std::int32_t index = 0;
};

// ---- The words --------------------------------------------------------------

#define LPM_NO_PARAMETER_WORD(Name, Word, ResultType)                    \
    struct Name {                                                        \
        static constexpr const char* word = Word;                        \
        using Parameters = NoParameters;                                 \
        using Result = ResultType;                                       \
        static std::string format(const Parameters&) { return word; }    \
        static bool parse(const std::string& reply, Result& result);     \
    };

#define LPM_INT_PARAMETER_WORD(Name, Word, ResultType)                   \
    struct Name {                                                        \
        static constexpr const char* word = Word;                        \
        using Parameters = IntParameter;                                 \
        using Result = ResultType;                                       \
        static std::string format(const Parameters& parameters);         \
        static bool parse(const std::string& reply, Result& result);     \
    };

struct VeResult {
    bool daFamily = false;  // the module runs its boot loader
    std::int32_t version = 0;
};
struct HiResult {
    std::string typeText;
    std::uint32_t typeCode = headDisconnected;
    std::string name;
    std::string serialNumber;
    std::uint32_t capabilities = 0;
    bool energyCapable = false;  // bit 1 of the capabilities
};
struct HtResult {
    std::int32_t value = headDisconnected;
};
struct ReadingResult {
    double value = 0.0;
    bool overload = false;
};
struct BtResult {
    AmReading reading;
};
struct MmResult {
    std::int32_t current = 1;
    std::vector<std::int32_t> modes;
};
struct ArResult : ChoiceList {
    std::int32_t firstNumber = 0;  // the module's range number of the first choice
};
struct UtResult : ChoiceList {
    std::int32_t lowerBound = 0;
    double value = 0.0;
    std::int32_t firstPercentage = 0;
};
struct BqResult : ChoiceList {
    bool firstAvailable = false;
    bool secondAvailable = false;
};
struct AqResult : ChoiceList {
    std::vector<std::int32_t> periodsMs;
};
struct Bi2Result {
    bool positionEnabled = false;
    bool sizeEnabled = false;
};
struct GeResult {
    bool sensorChanged = false;
    bool rangeChanged = false;
    bool settingChanged = false;
    bool filterChanged = false;
};
struct ZqResult {
    ZeroStatus status = zeroNotStarted;
};
struct SaResult {
    double value = 0.0;
};
struct CqResult {
    double overall = 0.0;
    std::optional<double> laser;
    std::optional<double> unused;
    std::optional<double> sensitivity;
};
struct RqResult {
    std::optional<double> factor;
};
// The "DC" dates; only real calendar dates are stored.
struct DcResult {
    std::optional<TimeUtil::Date> first;   // calibration date
    std::optional<TimeUtil::Date> second;  // calibration due date
};
struct WiResult {
    std::int32_t outcome = 0;  // 0 accepted, 1 wavelength refused, 2 no wavelength at that index
};

LPM_NO_PARAMETER_WORD(Ve, "VE", VeResult)
LPM_NO_PARAMETER_WORD(Ii, "II", TextResult)
LPM_NO_PARAMETER_WORD(Hi, "HI", HiResult)
LPM_NO_PARAMETER_WORD(Ht, "HT", HtResult)
LPM_NO_PARAMETER_WORD(Vh, "VH", IntResult)
LPM_NO_PARAMETER_WORD(Sp, "SP", ReadingResult)
LPM_NO_PARAMETER_WORD(Se, "SE", ReadingResult)
LPM_NO_PARAMETER_WORD(Bt, "BT", BtResult)
LPM_NO_PARAMETER_WORD(Ar, "AR", ArResult)
LPM_NO_PARAMETER_WORD(Aw, "AW", TextResult)
LPM_NO_PARAMETER_WORD(Gu, "GU", IntResult)
LPM_NO_PARAMETER_WORD(Si, "SI", TextResult)
LPM_NO_PARAMETER_WORD(Bi2, "BI2", Bi2Result)
LPM_NO_PARAMETER_WORD(Bi5, "BI5", TwoReals)
LPM_NO_PARAMETER_WORD(Qp, "QP", TwoReals)
LPM_NO_PARAMETER_WORD(Za, "ZA", FlagResult)
LPM_NO_PARAMETER_WORD(Ze, "ZE", FlagResult)
LPM_NO_PARAMETER_WORD(Zq, "ZQ", ZqResult)
LPM_NO_PARAMETER_WORD(Zs, "ZS", FlagResult)
LPM_NO_PARAMETER_WORD(Ge, "GE", GeResult)
LPM_NO_PARAMETER_WORD(Rr, "RR", IntResult)
LPM_NO_PARAMETER_WORD(Sa, "SA", SaResult)
LPM_NO_PARAMETER_WORD(Sr, "SR", IntResult)
LPM_NO_PARAMETER_WORD(Hrrl, "HRRL", TextResult)
LPM_NO_PARAMETER_WORD(Ic, "IC", Acknowledged)

LPM_INT_PARAMETER_WORD(Mm, "MM", MmResult)
LPM_INT_PARAMETER_WORD(Fq, "FQ", ChoiceList)
LPM_INT_PARAMETER_WORD(Et, "ET", ChoiceList)
LPM_INT_PARAMETER_WORD(Dq, "DQ", ChoiceList)
LPM_INT_PARAMETER_WORD(Pl, "PL", ChoiceList)
LPM_INT_PARAMETER_WORD(Ut, "UT", UtResult)
LPM_INT_PARAMETER_WORD(Wn, "WN", Acknowledged)
LPM_INT_PARAMETER_WORD(Wi, "WI", WiResult)
LPM_INT_PARAMETER_WORD(Wl, "WL", Acknowledged)
LPM_INT_PARAMETER_WORD(We, "WE", Acknowledged)
LPM_INT_PARAMETER_WORD(Ma, "MA", ChoiceList)
LPM_INT_PARAMETER_WORD(Ds, "DS", ChoiceList)
LPM_INT_PARAMETER_WORD(Rq, "RQ", RqResult)
LPM_INT_PARAMETER_WORD(Bq, "Bq", BqResult)
LPM_INT_PARAMETER_WORD(Dc, "DC", DcResult)
LPM_INT_PARAMETER_WORD(Aq, "AQ", AqResult)
LPM_INT_PARAMETER_WORD(Wr, "WR", Acknowledged)
LPM_INT_PARAMETER_WORD(Ad, "AD", IntResult)
// The number's place is inside these words' formats ("__TS %d" and so on).
LPM_INT_PARAMETER_WORD(Ts, "__TS", IntResult)
LPM_INT_PARAMETER_WORD(Ev, "__EV", IntResult)
LPM_INT_PARAMETER_WORD(Ep, "EP", IntResult)
LPM_INT_PARAMETER_WORD(Aapc, "AAPC", IntResult)
LPM_INT_PARAMETER_WORD(Hrdn, "HRDN", Acknowledged)

#undef LPM_NO_PARAMETER_WORD
#undef LPM_INT_PARAMETER_WORD

struct Wd {
    static constexpr const char* word = "WD";
    struct Parameters {
        std::int32_t index = 0;
        std::int32_t wavelength = 0;
    };
    using Result = Acknowledged;
    static std::string format(const Parameters& parameters);
    static bool parse(const std::string& reply, Result& result);
};

// "CQ": a kind (1 overall, 2 laser factor of the current wavelength) and the
// factor times 10000; a kind of 0 or less reads the factors.
struct Cq {
    static constexpr const char* word = "CQ";
    struct Parameters {
        std::int32_t kind = 0;
        std::int32_t factor = 0;
    };
    using Result = CqResult;
    static std::string format(const Parameters& parameters);
    static bool parse(const std::string& reply, Result& result);
};

// "HC": save in the head: 'S' settings, 'C' calibration, 'R' response factor.
struct Hc {
    static constexpr const char* word = "HC";
    struct Parameters {
        char which = 'S';
    };
    using Result = Acknowledged;
    static std::string format(const Parameters& parameters);
    static bool parse(const std::string& reply, Result& result);
};

struct So {
    static constexpr const char* word = "SO";
    struct Parameters {
        double offset = 0.0;
    };
    using Result = Acknowledged;
    static std::string format(const Parameters& parameters);
    static bool parse(const std::string& reply, Result& result);
};

// Exposure control: "R" start, "P" stop, "I" reset.
struct Xp {
    static constexpr const char* word = "__XP";
    struct Parameters {
        std::string text;
    };
    using Result = Acknowledged;
    static std::string format(const Parameters& parameters);
    static bool parse(const std::string& reply, Result& result);
};

// ---- Follow-up saves --------------------------------------------------------
// After some set commands the module is told to keep the new value: in the
// head ("HC S") or in the instrument ("IC"). A query (parameter 0) needs none.

// "MM": a save unless the mode is 0 (query) or 1 (no mode).
std::optional<Hc::Parameters> measuringModeFollowUp(const IntParameter& parameters);
// "EP", "AAPC", "FQ", "ET", "DQ", "PL", "UT", "Bq", "AQ": a save when set.
std::optional<Hc::Parameters> headSaveFollowUp(const IntParameter& parameters);
// "MA", "DS": an instrument save when set.
std::optional<Ic::Parameters> instrumentSaveFollowUp(const IntParameter& parameters);
// "WN", "WI", "WL", "WE", "WD": always a save.
template <typename P>
std::optional<Hc::Parameters> alwaysHeadSave(const P&) {
    return Hc::Parameters{'S'};
}
// Every other word: none.
template <typename P>
std::optional<Hc::Parameters> noFollowUp(const P&) {
    return std::nullopt;
}

// ---- Codes and texts --------------------------------------------------------

// Display names by head type code.
extern const wchar_t* const SensorTypeNames[headTypeCount];
// Zeroing status texts, as the module writes them, by ZeroStatus.
extern const char* const ZeroingStatusTexts[5];

}  // namespace DeviceCommand
