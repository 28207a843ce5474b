#pragma once

// The project's own gui.json (assets/gui.json of the source tree), for tests
// that check or load what the program ships.

#include <string>

#include "ui/Json.h"

namespace lpmtest {

// Its bytes, as the program reads them.
std::string projectGuiJsonText();

// Parsed once, without its byte-order mark.
const Json::Value& projectGuiJson();

}  // namespace lpmtest
