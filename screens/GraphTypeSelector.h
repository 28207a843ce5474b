#pragma once
// The display forms (graph types) that fit the current measuring mode: a
// soft-key menu on the reading screens and a settings row on the display
// settings screen. The choice is stored in the configuration, so that the
// instrument comes back to the form used last.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "screens/UiManager.h"

class GraphTypeSelector {
public:
    struct Row {
        std::uint32_t code;
        std::uint32_t modeMask;
        std::uint16_t nameId;
        std::uint16_t helpId;
        // Reads and stores the code; empty for rows that store nothing.
        std::uint32_t (*get)();
        void (*set)(std::uint32_t);
    };
    // The eleven rows, in the order offered.
    static const std::vector<Row>& table();

    // switchScreen: a choice replaces the reading screen by the chosen one;
    // otherwise the owner's row shows the choice.
    GraphTypeSelector(UiManager::State& owner, bool switchScreen) : m_owner(owner), m_switchScreen(switchScreen) {}

    // "GraphTypeValue", "GraphTypeIndex", "GraphTypeCommands",
    // "HasMultipleGraphTypes", "GraphTypeHelps"; nothing without a measuring mode.
    void addParams(std::vector<Ui::ScreenParamValue>& params);
    void choose(std::size_t row, std::size_t index);

    // The rows offered in the current mode and feature set, by table index.
    std::vector<std::size_t> offeredRows();

private:
    UiManager::State& m_owner;
    bool m_switchScreen;
};
