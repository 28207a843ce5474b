#include "sim/ModuleState.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace sim {

using nlohmann::json;

namespace {

template <typename T>
void read(const json& j, const char* key, T& value) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        value = it->get<T>();
    } catch (const json::exception&) {
        // A field of the wrong type keeps its value.
    }
}

json toJson(const ChoiceSetting& c) { return {{"choices", c.choices}, {"current", c.current}}; }

void fromJson(const json& j, ChoiceSetting& c) {
    if (!j.is_object()) return;
    read(j, "choices", c.choices);
    read(j, "current", c.current);
    if (c.current < 1 || c.current > static_cast<int>(c.choices.size())) c.current = 1;
}

json toJson(const HeadSettings& h) {
    json choices = json::object();
    for (const auto& [word, c] : h.choices) choices[word] = toJson(c);
    json j = {
        {"mode", h.mode},
        {"range", h.range},
        {"choices", choices},
        {"calibration", {{"overall", h.overall}, {"laser", h.laser}, {"unused", h.unused},
                         {"sensitivity", h.sensitivity}}},
        {"wavelengths", {{"kind", h.wavelengths.kind}, {"min", h.wavelengths.minNm}, {"max", h.wavelengths.maxNm},
                         {"current", h.wavelengths.current}, {"entries", h.wavelengths.entries}}},
        {"zero offset", h.zeroOffset},
        {"calibration dates", h.calibrationDates},
    };
    if (h.pulseLength) j["pulse length"] = *h.pulseLength;
    if (h.lowFrequencyPeriodUs) j["low frequency period"] = *h.lowFrequencyPeriodUs;
    if (h.response) j["response"] = *h.response;
    if (h.threshold) j["threshold"] = h.threshold->current;
    return j;
}

// Only what the head's profile has is read back: a file cannot add settings
// to a head that has none.
void fromJson(const json& j, HeadSettings& h) {
    if (!j.is_object()) return;
    read(j, "mode", h.mode);
    read(j, "range", h.range);
    if (auto it = j.find("choices"); it != j.end() && it->is_object())
        for (auto& [word, c] : h.choices)
            if (auto found = it->find(word); found != it->end()) fromJson(*found, c);
    if (auto it = j.find("calibration"); it != j.end() && it->is_object()) {
        read(*it, "overall", h.overall);
        read(*it, "laser", h.laser);
        read(*it, "unused", h.unused);
        read(*it, "sensitivity", h.sensitivity);
    }
    if (auto it = j.find("wavelengths"); it != j.end() && it->is_object()) {
        read(*it, "kind", h.wavelengths.kind);
        read(*it, "min", h.wavelengths.minNm);
        read(*it, "max", h.wavelengths.maxNm);
        read(*it, "current", h.wavelengths.current);
        read(*it, "entries", h.wavelengths.entries);
    }
    read(j, "zero offset", h.zeroOffset);
    read(j, "calibration dates", h.calibrationDates);
    if (h.pulseLength) read(j, "pulse length", *h.pulseLength);
    if (h.lowFrequencyPeriodUs) read(j, "low frequency period", *h.lowFrequencyPeriodUs);
    if (h.response) read(j, "response", *h.response);
    if (h.threshold) {
        read(j, "threshold", h.threshold->current);
        h.threshold->current = std::clamp(h.threshold->current, h.threshold->minimum, h.threshold->maximum);
    }
}

}  // namespace

bool loadModuleState(const std::filesystem::path& file, ModuleState& state) {
    std::ifstream in(file);
    if (!in) return false;
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    read(j, "head", state.head);
    if (auto it = j.find("heads"); it != j.end() && it->is_object()) {
        for (const auto& profile : headProfiles()) {
            auto found = it->find(profile.name);
            if (found == it->end()) continue;
            HeadSettings settings = profile.defaults;
            fromJson(*found, settings);
            state.heads[profile.name] = settings;
        }
    }
    if (auto it = j.find("instrument"); it != j.end() && it->is_object()) {
        InstrumentSettings& i = state.instrument;
        if (auto f = it->find("line frequency"); f != it->end()) fromJson(*f, i.lineFrequency);
        read(*it, "analog output", i.analogOutputVolts);
        read(*it, "firmware version", i.firmwareVersion);
        read(*it, "application valid", i.applicationValid);
        read(*it, "serial number", i.serialNumber);
        read(*it, "calibration dates", i.calibrationDates);
    }
    return true;
}

bool saveModuleState(const std::filesystem::path& file, const ModuleState& state) {
    json heads = json::object();
    for (const auto& [name, settings] : state.heads) heads[name] = toJson(settings);
    const InstrumentSettings& i = state.instrument;
    const json j = {
        {"head", state.head},
        {"heads", heads},
        {"instrument", {{"line frequency", toJson(i.lineFrequency)}, {"analog output", i.analogOutputVolts},
                        {"firmware version", i.firmwareVersion}, {"application valid", i.applicationValid},
                        {"serial number", i.serialNumber},
                        {"calibration dates", i.calibrationDates}}},
    };
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace sim
