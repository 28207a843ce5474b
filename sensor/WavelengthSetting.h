#pragma once
// The head's laser wavelengths as the module lists them in its "AW" answer:
// a continuous range in which the user defines and edits entries, a fixed
// list, or none. The setting sits in the wavelength slot of the settings
// block. Its commands go straight to the "AM" thread with session id 0, so
// they are sent while the manager waits for a reset too and their answers are
// never stale.
//
// Entry texts are nanometres, micrometres when they hold a ".", or "NONE" for
// an entry that is not defined.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sensor/Setting.h"

class AmManager;
class ContinuousWavelengthSetting;

class WavelengthSetting : public SettingImpl {
public:
    // Null when the answer names no kind, or when what the module listed
    // cannot make a valid setting (a current entry outside its list).
    static std::unique_ptr<WavelengthSetting> create(AmManager& manager, const std::string& answer);
    // Nanometres of an entry text; 0 for "NONE".
    static std::int32_t parseValue(std::wstring_view text);

    class Range;
    // The range of a continuous setting; null for the other kinds.
    virtual Range* continuousRange() { return nullptr; }
    const Range* continuousRange() const { return const_cast<WavelengthSetting*>(this)->continuousRange(); }

protected:
    WavelengthSetting() = default;
    WavelengthSetting(const WavelengthSetting&) = delete;
    WavelengthSetting& operator=(const WavelengthSetting&) = delete;

    // The index must be inside the list; false, with a debug line naming the
    // condition, otherwise.
    bool validIndex(std::uint32_t index, const char* condition) const;
    // The module's current entry, which it counts from 1, must be in the list.
    bool takeCurrent(std::int32_t numbered);
};

// What the screens may do with a continuous setting's entries.
class WavelengthSetting::Range {
public:
    explicit Range(ContinuousWavelengthSetting& owner) : m_owner(&owner) {}
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;

    std::int32_t minWavelength() const;
    std::int32_t maxWavelength() const;
    // Nanometres of the entry; 0 for an empty entry or an index past the list.
    std::int32_t valueAt(std::uint32_t index) const;
    // Defines or changes the entry (a value within the bounds), or erases it
    // (0). An index past the list or a value outside the bounds sends nothing.
    void setValue(std::uint32_t index, std::int32_t value);

private:
    ContinuousWavelengthSetting* m_owner;
};

class ContinuousWavelengthSetting final : public WavelengthSetting {
public:
    // From the text after the kind word: minimum, maximum, current entry, entries.
    ContinuousWavelengthSetting(AmManager& manager, std::string_view rest);
    void select(std::uint32_t index) override;
    Range* continuousRange() override { return &m_range; }

    bool valid() const { return m_valid; }

private:
    friend class WavelengthSetting::Range;
    bool inBounds(std::int32_t value) const { return value >= m_minWavelength && value <= m_maxWavelength; }

    std::int32_t m_minWavelength = 0;
    std::int32_t m_maxWavelength = 0;
    Range m_range{*this};
    AmManager* m_manager;
    bool m_valid = true;
};

inline std::int32_t WavelengthSetting::Range::minWavelength() const { return m_owner->m_minWavelength; }
inline std::int32_t WavelengthSetting::Range::maxWavelength() const { return m_owner->m_maxWavelength; }

class DiscreteWavelengthSetting final : public WavelengthSetting {
public:
    // From the text after the kind word: current entry, entries.
    DiscreteWavelengthSetting(AmManager& manager, std::string_view rest);
    void select(std::uint32_t index) override;

    bool valid() const { return m_valid; }

private:
    AmManager* m_manager;
    bool m_valid = true;
};

// A head without wavelengths: the one entry "N/A", which selects nothing.
class NoWavelengthSetting final : public WavelengthSetting {
public:
    NoWavelengthSetting();
    void select(std::uint32_t index) override;
};
