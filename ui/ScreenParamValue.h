#pragma once
// A named screen parameter with its value, as the screens send it to the UI,
// and the command value a screen puts into a soft key or a menu row.

#include <boost/container/vector.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/CTimeStamp.h"
#include "core/PowerManager.h"
#include "ui/UiString.h"

namespace Ui {

// A command a screen offers: choosing it comes back to the screen as
// FromUiModule::CommandSelected with commandId.
struct Command {
    Command() = default;
    Command(std::wstring c, std::uint32_t id) : caption(std::move(c)), commandId(id) {}
    Command(std::wstring c, bool f, std::uint32_t id) : caption(std::move(c)), flag(f), commandId(id) {}

    std::wstring caption;
    bool flag = false;  // set while the function the command toggles is on
    std::uint32_t commandId = 0;

    friend bool operator==(const Command&, const Command&) = default;
};

struct ScreenParamValue {
    // The alternatives in this order; the screens and the UI rely on the index.
    using Value = std::variant<PowerStatus,                              // 0
                               UiString,                                  // 1
                               double,                                    // 2
                               boost::container::vector<double>,          // 3
                               bool,                                      // 4
                               std::function<std::wstring(double)>,       // 5 a number formatter
                               Command,                                   // 6
                               std::optional<Command>,                    // 7
                               std::vector<Command>,                      // 8
                               boost::container::vector<UiString>,        // 9
                               CTimeStamp>;                               // 10

    const std::wstring* name = nullptr;  // an entry of the screen-parameter name table
    Value value;
    // 0: changes are not reported; otherwise the UI sends
    // FromUiModule::ScreenParamChanged with this token for each change.
    std::uint32_t changeToken = 0;
};

}  // namespace Ui
