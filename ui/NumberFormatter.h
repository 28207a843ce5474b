#pragma once
// A number formatter: turns a value into the text a screen wants to show for
// it. The screens hand them to the UI; gui.json has no literal for them.

#include <functional>
#include <string>

namespace Ui {

using NumberFormatter = std::function<std::wstring(double)>;

}  // namespace Ui
