#pragma once
// A named screen parameter with its value, as the screens send it to the UI.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Ui {

struct ScreenParamValue {
    const std::wstring* name = nullptr;  // an entry of the screen-parameter name table
    std::variant<double, bool, std::wstring, std::vector<double>> value;
    std::uint32_t changeToken = 0;  // 0: changes are not reported
};

}  // namespace Ui
