/*
 * Supplies layout and UI tests with elements whose size, keys and colour come from their script
 * entry. The registry's factories build them around one shared StubLog, load() then reads the
 * entry, and later keys, commands and paints append to that log in the order they happen.
 */
#include "support/StubElements.h"

#include "cegui/Drawing.h"
#include "core/Saturate.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptRef.h"

namespace uitest {

StubElement::StubElement(const std::wstring& name, Ui::LayoutInterface& layout, Ui::ScriptContext& context,
                         bool foreground, StubLog& log)
    : ScriptGuiElement(name, layout, context, foreground), m_log(log) {}

void StubElement::load(const Ui::ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    // A missing or non-numeric entry claims no keys.
    m_claims = core::saturatingCast<unsigned long>(entry[L"Claims"].tryGetNumber().value_or(0));
    m_width = m_context.parsePropertyOrDefault<double>(entry[L"Width"], -1);
    m_height = m_context.parsePropertyOrDefault<double>(entry[L"Height"], -1);
    // Registered after both keys are parsed, since it watches them; the connection is kept in a
    // member along with them.
    m_sizeConnection = m_context.registerOnChanged([this] { m_layout.requestRelayout(); }, m_width, m_height);
}

// The hooks get a copy of the name: they may destroy this element.
void StubElement::handleKey(int keyId) {
    m_log.events.push_back(m_name + L" key " + std::to_wstring(keyId));
    // The hook comes last, after the event is logged, and no member may be used once it returns.
    if (m_log.onKey) m_log.onKey(std::wstring(m_name), keyId);
}

void StubElement::userCommand(const std::wstring& word) {
    m_log.events.push_back(m_name + L" command " + word);
    if (m_log.onCommand) m_log.onCommand(std::wstring(m_name), word);
}

platform::SIZE StubElement::preferredSize(platform::HDC, int availableWidth, int availableHeight) {
    // A size of 120 gives 120 and 0 gives 0, while a negative size or a key without a value takes
    // the space offered.
    auto extent = [](const Ui::ScriptContextPropertyKey<double>& key, int available) {
        const double* value = key.get();
        return value && *value >= 0 ? core::saturatingCast<platform::LONG>(*value) : available;
    };
    return platform::SIZE{extent(m_width, availableWidth), extent(m_height, availableHeight)};
}

void StubElement::draw(platform::HDC dc, const platform::RECT& rect) {
    m_log.events.push_back(m_name + L" draw");
    cegui::fillSolidRect(dc, rect, backColor());
}

Ui::ElementTypeRegistry stubElementTypes(StubLog& log) {
    // The flag is captured by value because the parameter is gone when the factory runs; the log
    // is shared by reference.
    auto factory = [&log](bool foreground) -> Ui::ElementFactory {
        return [&log, foreground](const std::wstring& name, Ui::LayoutInterface& layout,
                                  Ui::ScriptContext& context) -> std::unique_ptr<Ui::ScriptGuiElement> {
            return std::make_unique<StubElement>(name, layout, context, foreground, log);
        };
    };
    return Ui::ElementTypeRegistry({{L"Stub", factory(false)}, {L"ForeStub", factory(true)}});
}

}  // namespace uitest
