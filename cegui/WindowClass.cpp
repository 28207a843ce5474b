/*
 * Derives a class name from the procedure and style, so that the same pair leads to the same
 * class.
 */
#include "cegui/WindowClass.h"

#include <boost/format.hpp>

#include "cegui/Failure.h"
#include "cegui/Instance.h"
#include "platform/LastError.h"
#include "platform/Windowing.h"

namespace cegui {

std::wstring registerWindowClass(platform::WNDPROC procedure, platform::UINT style) {
    // The style is written in hexadecimal: 32 gives "20". The text is plain ASCII, so it can be
    // widened character by character.
    const std::string narrow =
        (boost::format("cegui:%p:%x") % reinterpret_cast<const void*>(procedure) % style).str();
    const std::wstring name(narrow.begin(), narrow.end());
    platform::WNDCLASSW info;
    info.style = style;
    info.lpfnWndProc = procedure;
    info.hInstance = instance();
    info.lpszClassName = name.c_str();
    // A class left by an earlier call counts as success.
    if (!platform::RegisterClassW(&info) && platform::lastError() != platform::ERROR_CLASS_ALREADY_EXISTS)
        reportFailure("'RegisterClass(&info)' == 0", __FILE__, __LINE__);
    return name;
}

}  // namespace cegui
