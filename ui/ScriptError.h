#pragma once
// The one exception for faults in the content of gui.json. Making one prints
// "ScriptError: <message>"; copies made while it travels print nothing.

#include <stdexcept>
#include <string>

namespace Ui {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message);
    ScriptError(const ScriptError&) = default;
    ScriptError& operator=(const ScriptError&) = default;
};

}  // namespace Ui
