#pragma once
// What the gui.json fuzz targets share: quiet debug output, the walk over
// the children of a parsed value, script errors caught, and UI services
// that do nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Debug.h"
#include "ui/Json.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"
#include "ui/UiServices.h"

namespace fuzzsupport {

// Debug lines would only slow the fuzzer down.
inline void quietDebugOutput() {
    static const bool quiet = [] {
        platform::setDebugToStderr(false);
        return true;
    }();
    (void)quiet;
}

// Calls visit with each element of an array, or each member value of an
// object, in order.
template <typename Visit>
void forEachChild(const Ui::ScriptRef& ref, Visit&& visit) {
    const Json::Value* value = ref.value();
    if (const Json::Array* array = value->getIf<Json::Array>()) {
        for (const Json::Value& item : *array) visit(Ui::ScriptRef(ref.document(), &item));
    } else if (const Json::Object* object = value->getIf<Json::Object>()) {
        for (const auto& member : *object) visit(Ui::ScriptRef(ref.document(), &member.second));
    }
}

// Parses the bytes as gui.json and hands the document to body; bytes that
// are no JSON get the parser's designed answer and nothing else.
template <typename Body>
void withDocument(const std::uint8_t* data, std::size_t size, Body&& body) {
    quietDebugOutput();
    try {
        const Ui::ScriptDocument document =
            Ui::parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        body(document);
    } catch (const Json::ParseError&) {
    }
}

// Runs the action; a ScriptError is the designed answer to bad input.
template <typename Action>
void guarded(Action&& action) {
    try {
        action();
    } catch (const Ui::ScriptError&) {
    }
}

// Services that do nothing; a target overrides what it needs.
class NoUiServices : public Ui::UiServices {
public:
    void setView(const std::wstring&) override {}
    void pushOverlayView(const std::wstring&, bool) override {}
    void popOverlayView() override {}
    void popOverlayViewSet() override {}
    void setMenuLocation(const Ui::MenuLocation&) override {}
    Ui::MenuLocation menuLocation() const override { return {}; }
    void setScreen(const std::wstring&) override {}
    void applyResourceSet(const std::wstring&) override {}
    void userCommand(const std::wstring&) override {}
};

}  // namespace fuzzsupport
