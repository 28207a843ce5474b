#pragma once
// A sensor setting as the analog module reports it: a list of choice texts
// and the current choice. Selecting a choice only commands the module; the
// current choice changes when the module's settings are read back after it
// reported the change.

#include <cstdint>
#include <string>
#include <vector>

class Setting {
public:
    virtual ~Setting() = default;
    // Empty when the module reported no choices.
    virtual const std::vector<std::wstring>& choices() const = 0;
    virtual std::uint32_t currentIndex() const = 0;
    // Sends the command that selects the choice at index.
    virtual void select(std::uint32_t index) = 0;

protected:
    Setting() = default;
    Setting(const Setting&) = default;
    Setting& operator=(const Setting&) = default;
};

class SettingImpl : public Setting {
public:
    const std::vector<std::wstring>& choices() const override { return m_values; }
    std::uint32_t currentIndex() const override { return m_currentIndex; }

protected:
    SettingImpl() = default;
    SettingImpl(const SettingImpl&) = default;
    SettingImpl& operator=(const SettingImpl&) = default;

    // The module's list and the index into it (always inside a non-empty list).
    void assign(std::vector<std::wstring> values, std::uint32_t index) {
        m_values = std::move(values);
        m_currentIndex = index;
    }

    std::vector<std::wstring> m_values;
    std::uint32_t m_currentIndex = 0;
};

// The range list: automatic and other special entries ("dBm", "AUTO") come
// before the fixed ranges.
class RangeSetting : public SettingImpl {
public:
    // The index of the first fixed range (range number 0).
    virtual std::int32_t indexOffset() const = 0;

protected:
    RangeSetting() = default;
    RangeSetting(const RangeSetting&) = default;
    RangeSetting& operator=(const RangeSetting&) = default;
};

// The measuring mode: a list of mode codes (MeasuringModeValues) and the
// current one.
class MeasuringModeSetting {
public:
    // The index must lie inside the list; an index past it sends nothing.
    virtual void select(std::uint32_t index) = 0;
    // Sends the mode when the head lists it; otherwise nothing.
    virtual void selectMode(std::uint32_t mode) = 0;

    const std::vector<std::uint32_t>& modes() const { return m_modes; }
    std::uint32_t currentIndex() const { return m_currentIndex; }
    // The code at the current index; 1 (no mode) for an empty list.
    std::uint32_t currentMode() const;

protected:
    MeasuringModeSetting() = default;
    MeasuringModeSetting(const MeasuringModeSetting&) = default;
    MeasuringModeSetting& operator=(const MeasuringModeSetting&) = default;
    ~MeasuringModeSetting() = default;

    std::vector<std::uint32_t> m_modes;
    std::uint32_t m_currentIndex = 0;
};
