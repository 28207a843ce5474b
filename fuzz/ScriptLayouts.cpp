// Layouts over any parsed document: every value read as a view, built as a
// menu panel and as a positioned view, then given every key, a user command
// and a new arrangement, gives a layout or a ScriptError, never undefined
// behaviour, a failed invariant or a runaway recursion.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Saturate.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/Json.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/ScriptLayout.h"
#include "ui/UiServices.h"
#include "ui/elements/ScriptGuiElement.h"

namespace {

// An element whose size and claimed keys come from its entry.
class Box : public Ui::ScriptGuiElement {
public:
    Box(const std::wstring& name, Ui::LayoutInterface& layout, Ui::ScriptContext& context)
        : ScriptGuiElement(name, layout, context, false) {}
    void load(const Ui::ScriptRef& entry) override {
        ScriptGuiElement::load(entry);
        m_size = {core::saturatingCast<platform::LONG>(entry[L"Width"].tryGetNumber().value_or(10)),
                  core::saturatingCast<platform::LONG>(entry[L"Height"].tryGetNumber().value_or(10))};
        m_claims = core::saturatingCast<unsigned long>(entry[L"Claims"].tryGetNumber().value_or(0));
    }
    unsigned long claimedKeys() const override { return m_claims; }
    platform::SIZE preferredSize(platform::HDC, int, int) override { return m_size; }

private:
    platform::SIZE m_size{};
    unsigned long m_claims = 0;
};

void exercise(Ui::ScriptLayout& layout) {
    for (int key = 0; key < Ui::KEY_COUNT; ++key) fuzzsupport::guarded([&] { layout.handleKey(key); });
    fuzzsupport::guarded([&] { layout.userCommand(L"Go"); });
    fuzzsupport::guarded([&] { layout.relayout(); });
}

void visit(const Ui::ScriptRef& view, Ui::ScriptContext& context, int depth) {
    fuzzsupport::guarded([&] {
        platform::RECT area{0, 0, 320, 240};
        Ui::ScriptLayout panel(view, view[L"MenuPanelLayout"], context, area, false, std::nullopt);
        exercise(panel);
    });
    fuzzsupport::guarded([&] {
        platform::RECT area{0, 0, 320, 219};
        Ui::ScriptLayout main(view, view[L"Layout"], context, area, true, Ui::MenuLocation{300, 200, 12});
        exercise(main);
    });
    context.reset();
    if (depth >= 6) return;
    fuzzsupport::forEachChild(view, [&](const Ui::ScriptRef& child) { visit(child, context, depth + 1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Ui::ElementTypeRegistry registry({{L"Box", Ui::makeElementFactory<Box>()}});
    static const Ui::ElementTypeRegistryScope scope(registry);
    fuzzsupport::withDocument(data, size, [](const Ui::ScriptDocument& document) {
        fuzzsupport::NoUiServices services;
        Ui::ScriptContext context(services);
        visit(document.root(), context, 0);
    });
    return 0;
}
