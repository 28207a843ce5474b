#pragma once
// Layouts of stub elements built from a small view object.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <optional>
#include <string>

#include "ScriptFixture.h"
#include "support/StubElements.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/ScriptLayout.h"

namespace platform {
inline namespace gdi {
// Readable rectangles in failure messages.
inline void PrintTo(const RECT& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace gdi
}  // namespace platform

namespace uitest {

class LayoutFixture : public ScriptFixture {
protected:
    StubLog log;
    Ui::ElementTypeRegistry registry = stubElementTypes(log);
    Ui::ElementTypeRegistryScope registryScope{registry};
    std::unique_ptr<Ui::ScriptLayout> layout;
    platform::RECT area{};

    // The layout of the view object's "Layout"; area holds the rectangle
    // the layout took.
    Ui::ScriptLayout& build(const std::string& viewJson, bool positioned = false,
                            platform::RECT space = platform::RECT{0, 0, 320, 240},
                            std::optional<Ui::MenuLocation> menuLocation = std::nullopt) {
        layout.reset();
        const Ui::ScriptRef view = loadDocument(R"({"View": )" + viewJson + "}")[L"View"];
        area = space;
        layout = std::make_unique<Ui::ScriptLayout>(view, view[L"Layout"], context, area, positioned, menuLocation);
        return *layout;
    }
    // A not positioned layout of these entries.
    Ui::ScriptLayout& entries(const std::string& entriesJson, platform::RECT space = platform::RECT{0, 0, 320, 240}) {
        return build(R"({"Layout": )" + entriesJson + "}", false, space);
    }
    // The message of the ScriptError that building throws; empty for none.
    std::string buildError(const std::string& viewJson, bool positioned = false,
                           std::optional<Ui::MenuLocation> menuLocation = std::nullopt) {
        return scriptError([&] { build(viewJson, positioned, platform::RECT{0, 0, 320, 240}, menuLocation); });
    }

    // The absolute rectangle of the record at path (the test fails without one).
    platform::RECT rectOf(const std::wstring& path) const {
        const Ui::ScriptLayoutElement* record = layout->record(path);
        EXPECT_NE(record, nullptr) << "no record " << std::string(path.begin(), path.end());
        return record ? record->absoluteRect() : platform::RECT{-1, -1, -1, -1};
    }
    Ui::ScriptGuiElement& elementAt(const std::wstring& path) const {
        Ui::ScriptGuiElement* element = layout->element(path);
        if (!element) throw std::runtime_error("no element at that path");
        return *element;
    }
    template <typename T>
    void setBound(const std::wstring& name, const T& value) {
        context.setProperty(Ui::ScriptContextPropertyKey<T>{L"$" + name, &context.boundSet()}, value);
    }
};

}  // namespace uitest
