/*
 * Turns a ModuleState into indented JSON text and back. Loading parses the file into a Json::Value
 * tree, then read() and fromJson() lay what it holds over values already in place, so a default
 * survives wherever the file has nothing usable. Saving walks the same structure with a Writer;
 * the write() overloads must use the same key strings as fromJson(), since nothing else ties the
 * two directions together. On loading, headProfiles() decides which heads and optional settings
 * can exist, not the file.
 */
#include "sim/ModuleState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/Saturate.h"
#include "platform/HostFile.h"
#include "platform/Utf8.h"
#include "ui/Json.h"

namespace sim {

namespace {

// ---- Reading: a field of the wrong type, or absent, keeps its value ----------

const Json::Value* member(const Json::Value& object, const char* key) {
    // Text in the tree is wide, so the UTF-8 key is converted before the lookup. Null means the
    // object has no such member.
    return object.find(platform::fromUtf8(key));
}

void take(const Json::Value& v, std::string& out) {
    if (const std::wstring* text = v.getIf<std::wstring>()) out = platform::toUtf8(*text);
}

void take(const Json::Value& v, double& out) {
    if (const double* number = v.getIf<double>()) out = *number;
}

// Numbers are held as doubles, so an int is rounded rather than cut: 2.6 becomes 3. A plain cast
// of a number beyond int's range would be undefined, hence the saturating one.
void take(const Json::Value& v, int& out) {
    if (const double* number = v.getIf<double>()) out = core::saturatingCast<int>(std::round(*number));
}

void take(const Json::Value& v, bool& out) {
    if (const bool* flag = v.getIf<bool>()) out = *flag;
}

// All or nothing: the texts are gathered aside and moved out only once each item proved to be a
// string. A list such as ["50Hz", 60] therefore leaves the old one whole instead of half replaced.
void take(const Json::Value& v, std::vector<std::string>& out) {
    const Json::Array* array = v.getIf<Json::Array>();
    if (!array) return;
    std::vector<std::string> texts;
    for (const Json::Value& item : *array) {
        const std::wstring* text = item.getIf<std::wstring>();
        if (!text) return;
        texts.push_back(platform::toUtf8(*text));
    }
    out = std::move(texts);
}

// The type of `value` picks the take() overload, and with it the JSON type that is accepted. A
// null in the file matches none of them, so it acts like an absent key.
template <typename T>
void read(const Json::Value& object, const char* key, T& value) {
    if (const Json::Value* v = member(object, key)) take(*v, value);
}

// The member when it is an object.
const Json::Value* objectAt(const Json::Value& object, const char* key) {
    const Json::Value* v = member(object, key);
    return v && v->is<Json::Object>() ? v : nullptr;
}

// `current` counts from 1. The choices must be read first, because the check measures `current`
// against the list just loaded: with three choices a stored 4, like a 0, falls back to 1. An empty
// list also ends with 1.
void fromJson(const Json::Value& j, ChoiceSetting& c) {
    if (!j.is<Json::Object>()) return;
    read(j, "choices", c.choices);
    read(j, "current", c.current);
    if (c.current < 1 || c.current > static_cast<int>(c.choices.size())) c.current = 1;
}

// Only what the head's profile has is read back: a file cannot add settings
// to a head that has none.
void fromJson(const Json::Value& j, HeadSettings& h) {
    if (!j.is<Json::Object>()) return;
    read(j, "mode", h.mode);
    read(j, "range", h.range);
    if (const Json::Value* choices = objectAt(j, "choices"))
        for (auto& [word, c] : h.choices)
            if (const Json::Value* found = member(*choices, word.c_str())) fromJson(*found, c);
    if (const Json::Value* calibration = objectAt(j, "calibration")) {
        read(*calibration, "overall", h.overall);
        read(*calibration, "laser", h.laser);
        read(*calibration, "unused", h.unused);
        read(*calibration, "sensitivity", h.sensitivity);
    }
    if (const Json::Value* w = objectAt(j, "wavelengths")) {
        read(*w, "kind", h.wavelengths.kind);
        read(*w, "min", h.wavelengths.minNm);
        read(*w, "max", h.wavelengths.maxNm);
        read(*w, "current", h.wavelengths.current);
        read(*w, "entries", h.wavelengths.entries);
    }
    read(j, "zero offset", h.zeroOffset);
    read(j, "calibration dates", h.calibrationDates);
    // These optionals are filled only where the profile filled them, and the test must come before
    // the dereference.
    if (h.pulseLength) read(j, "pulse length", *h.pulseLength);
    if (h.lowFrequencyPeriodUs) read(j, "low frequency period", *h.lowFrequencyPeriodUs);
    if (h.response) read(j, "response", *h.response);
    if (h.threshold) {
        read(j, "threshold", h.threshold->current);
        // Only the current threshold is stored; its limits come from the profile. With limits of
        // 10 and 100, a stored 500 would become 100.
        h.threshold->current = std::clamp(h.threshold->current, h.threshold->minimum, h.threshold->maximum);
    }
}

// ---- Writing: indented JSON, members in the order given ------------------------

class Writer {
public:
    std::string text() const { return m_out.str(); }

    // The caller places an object after key() or at the very start. Setting m_first keeps a comma
    // from appearing before the first member.
    void open() {
        m_out << '{';
        m_first = true;
        ++m_depth;
    }
    // The depth drops before the line break, so the brace lines up with the line that opened the
    // object. Clearing m_first gives the member after this nested object its comma, even when the
    // object was empty.
    void close() {
        --m_depth;
        newLine();
        m_out << '}';
        m_first = false;
    }
    // The key of the next value.
    Writer& key(const std::string& name) {
        // The comma belongs to the following member rather than the previous value, so no value()
        // has to know whether it is the last. Each key() must be followed by exactly one value or
        // object.
        if (!m_first) m_out << ',';
        newLine();
        string(name);
        m_out << ": ";
        m_first = false;
        return *this;
    }
    void value(const std::string& text) { string(text); }
    void value(int number) { m_out << number; }
    void value(bool flag) { m_out << (flag ? "true" : "false"); }
    void value(double number) {
        // JSON has no NaN or infinity; the reader then keeps the default.
        if (!std::isfinite(number)) {
            m_out << "null";
            return;
        }
        char buf[32];
        // to_chars gives the shortest digits that read back as the same double, and ignores the
        // locale, so the decimal sign stays a point. The longest such text is 24 characters, which
        // fits the buffer.
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
        m_out << std::string_view(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
    }
    void value(const std::vector<std::string>& texts) {
        m_out << '[';
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) m_out << ", ";
            string(texts[i]);
        }
        m_out << ']';
    }

private:
    void newLine() {
        m_out << '\n';
        for (int i = 0; i < m_depth; ++i) m_out << "  ";
    }
    // Bytes that are no UTF-8 are written as U+FFFD, so the file stays readable.
    void string(const std::string& bytes) {
        m_out << '"';
        for (char c : platform::toUtf8(platform::fromUtf8(bytes))) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                m_out << '\\' << c;
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                m_out << "\\u00" << hex[u >> 4] << hex[u & 15];
            } else {
                m_out << c;
            }
        }
        m_out << '"';
    }

    std::ostringstream m_out;
    int m_depth = 0;
    bool m_first = true;
};

void write(Writer& w, const ChoiceSetting& c) {
    w.open();
    w.key("choices").value(c.choices);
    w.key("current").value(c.current);
    w.close();
}

void write(Writer& w, const HeadSettings& h) {
    w.open();
    w.key("mode").value(h.mode);
    w.key("range").value(h.range);
    w.key("choices").open();
    for (const auto& [word, c] : h.choices) {
        w.key(word);
        write(w, c);
    }
    w.close();
    w.key("calibration").open();
    w.key("overall").value(h.overall);
    w.key("laser").value(h.laser);
    w.key("unused").value(h.unused);
    w.key("sensitivity").value(h.sensitivity);
    w.close();
    w.key("wavelengths").open();
    w.key("kind").value(h.wavelengths.kind);
    w.key("min").value(h.wavelengths.minNm);
    w.key("max").value(h.wavelengths.maxNm);
    w.key("current").value(h.wavelengths.current);
    w.key("entries").value(h.wavelengths.entries);
    w.close();
    w.key("zero offset").value(h.zeroOffset);
    w.key("calibration dates").value(h.calibrationDates);
    // Settings the head lacks are left out, mirroring the tests in fromJson().
    if (h.pulseLength) w.key("pulse length").value(*h.pulseLength);
    if (h.lowFrequencyPeriodUs) w.key("low frequency period").value(*h.lowFrequencyPeriodUs);
    if (h.response) w.key("response").value(*h.response);
    if (h.threshold) w.key("threshold").value(h.threshold->current);
    w.close();
}

}  // namespace

bool loadModuleState(const std::filesystem::path& file, ModuleState& state, std::string* why) {
    // Every refusal happens before the first write to `state`, which is what keeps it unchanged on
    // false. A new check that can fail belongs above those reads too.
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    platform::HostFileRead loaded = platform::readSmallRegularFile(file, maxModuleStateBytes);
    if (!loaded.bytes) return refuse(loaded.missing ? std::string() : loaded.why);
    Json::Value j;
    try {
        j = Json::parse(*loaded.bytes);
    } catch (const std::exception& e) {  // a damaged file: the defaults stand
        return refuse(std::string("not valid JSON: ") + e.what());
    }
    if (!j.is<Json::Object>()) return refuse("not a JSON object");
    read(j, "head", state.head);
    if (const Json::Value* heads = objectAt(j, "heads")) {
        // The loop runs over the known profiles, so a head name in the file that no profile has is
        // dropped.
        for (const auto& profile : headProfiles()) {
            const Json::Value* found = member(*heads, profile.name.c_str());
            if (!found) continue;
            // Starts from the profile's defaults and not from what `state` held for this head: a
            // field missing in the file gets the default, and the optionals are set up before
            // fromJson() tests them.
            HeadSettings settings = profile.defaults;
            fromJson(*found, settings);
            state.heads[profile.name] = settings;
        }
    }
    if (const Json::Value* instrument = objectAt(j, "instrument")) {
        InstrumentSettings& i = state.instrument;
        if (const Json::Value* f = member(*instrument, "line frequency")) fromJson(*f, i.lineFrequency);
        read(*instrument, "analog output", i.analogOutputVolts);
        read(*instrument, "firmware version", i.firmwareVersion);
        read(*instrument, "application valid", i.applicationValid);
        read(*instrument, "serial number", i.serialNumber);
        read(*instrument, "calibration dates", i.calibrationDates);
    }
    return true;
}

bool saveModuleState(const std::filesystem::path& file, const ModuleState& state) {
    Writer w;
    w.open();
    w.key("head").value(state.head);
    w.key("heads").open();
    for (const auto& [name, settings] : state.heads) {
        w.key(name);
        write(w, settings);
    }
    w.close();
    const InstrumentSettings& i = state.instrument;
    w.key("instrument").open();
    w.key("line frequency");
    write(w, i.lineFrequency);
    w.key("analog output").value(i.analogOutputVolts);
    w.key("firmware version").value(i.firmwareVersion);
    w.key("application valid").value(i.applicationValid);
    w.key("serial number").value(i.serialNumber);
    w.key("calibration dates").value(i.calibrationDates);
    w.close();
    w.close();

    std::error_code ec;
    // The error code is not looked at here, because a folder that could not be made shows up as a
    // stream that does not open.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Lies beside the target, so the rename stays within one folder.
    const std::filesystem::path temporary = file.string() + ".new";
    {
        // The block closes the stream before the rename. The flush is tested because a full disk
        // may only show once buffered bytes are written out.
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        if (!out) return false;
        out << w.text() << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (!ec) return true;
    // This overwrites the rename's error, which is why the result is a plain false from here on.
    std::filesystem::remove(temporary, ec);
    return false;
}

}  // namespace sim
