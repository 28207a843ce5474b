/*
 * Builds the default font, which makeFont copies before a literal's members replace parts of it.
 */
#include "ui/ScriptValueType.h"

#include <cwchar>

namespace Ui {

platform::LOGFONTW ScriptValueType<platform::LOGFONTW>::makeDefault() {
    platform::LOGFONTW font;
    // Negative means character height, not cell height.
    font.lfHeight = -12;
    font.lfWeight = platform::FW_BOLD;
    font.lfCharSet = platform::DEFAULT_CHARSET;
    font.lfPitchAndFamily = platform::FF_SWISS | platform::DEFAULT_PITCH;
    std::wcscpy(font.lfFaceName, L"Arial");
    return font;
}

}  // namespace Ui
