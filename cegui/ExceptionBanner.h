#pragma once
// The exception banner on the screen: the failing thread's one line at the
// top left, in bold 13-pixel Arial, black on white.

#include <string>

namespace cegui {

// Draws the text once onto the screen (over every window).
void drawExceptionBanner(const std::wstring& text);
// Makes the banner of every thread that fails from now on go to the screen.
void installExceptionBanner();

}  // namespace cegui
