#pragma once
// One array of layout entries of gui.json turned into live elements on one
// window: the layout creates the elements through the element type
// registry, places them (and their groups) with the arrangers, registers
// each with its rectangle for painting, binds the view's "Keys" to script
// commands, routes keys and user commands to its elements, and places
// everything again when an element or group asks for it.
//
// Every entry with a name has a placement record whose path is the parent's
// path, ":" and the name: "::Reading" at the top, "::Box:Value" inside the
// group Box. Elements are painted, and receive user commands, in the order
// of their paths.
//
// Each view layer has two layouts built from the same view object: its menu
// panel (not positioned) and its main layout (positioned, placed like an
// entry inside the space above the panel). Both hold the view's colours;
// the main layout holds its key bindings, the menu panel knows only which
// keys are bound. A key goes to the main layout first; the main layout runs
// a bound command, while the menu panel only keeps a bound key from its own
// elements, so that one press runs a binding once. Both place their entries
// in their own window's frame, at every arrangement.
//
// UI thread only.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/GdiTypes.h"
#include "ui/LayoutInterface.h"
#include "ui/MenuLocation.h"
#include "ui/ScriptCommand.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptLayoutParsing.h"
#include "ui/ScriptRef.h"
#include "ui/WindowLayout.h"

namespace Ui {

class ScriptGuiElement;

// Bounds of one layout, far beyond any screen's needs: groups in groups
// (template arrays can nest without end) and records of all entries
// (templates can double a layout at every level).
constexpr int maxGroupDepth = 64;
constexpr std::size_t maxLayoutRecords = 4096;

// The keypad's key ids, as "Keys" names them and claimed-key masks count them.
constexpr int KEY_COUNT = 10;
enum KeyId {
    KEY_SOFTKEY1 = 0,
    KEY_SOFTKEY2 = 1,
    KEY_SOFTKEY3 = 2,
    KEY_SOFTKEY4 = 3,
    KEY_UP = 4,
    KEY_DOWN = 5,
    KEY_LEFT = 6,
    KEY_RIGHT = 7,
    KEY_ENTER = 8,
    KEY_POWER = 9,
};
// "SoftKey1" ... "Power"; nothing for any other name.
std::optional<int> keyIdFromName(std::wstring_view name);
const wchar_t* keyName(int keyId);

// One placement record: an element, a group, a located union or the root.
struct ScriptLayoutElement {
    std::wstring name;                      // the entry's own name; empty for the root
    ScriptLayoutElement* parent = nullptr;  // null for the root
    platform::RECT rect{};                  // relative to the parent's absolute top-left

    // ":" + name without a parent, else the parent's path, ":" and the name.
    std::wstring fullName() const;
    platform::POINT absoluteTopLeft() const;
    platform::RECT absoluteRect() const;
    // An absolute rectangle in this record's own frame.
    platform::RECT toFrame(const platform::RECT& absolute) const;
};

class ScriptLayout : public WindowLayout, public LayoutInterface {
public:
    class GroupElement;

    // Builds the layout from the view object and its entries array. Not
    // positioned: the entries are placed inside area, and area becomes the
    // union of what they took ({0, 0, 0, 0} for none). Positioned: the view
    // itself is placed inside area like an entry ("Menu" alignment allowed
    // when a menu location is given) and area becomes the view's rectangle,
    // in whose frame the entries are placed. Faults of the description are
    // ScriptErrors.
    ScriptLayout(const ScriptRef& view, const ScriptRef& entries, ScriptContext& context, platform::RECT& area,
                 bool positioned, std::optional<MenuLocation> menuLocation);
    ~ScriptLayout() override;

    // A key id 0 to 9: the bound command, else the visible element that
    // claimed the key, else nothing. The command or element may destroy
    // this layout (a command that pops its view).
    void handleKey(int keyId);
    // Offers the word to every visible element in path order; stops at once
    // when an element's command destroyed the layout.
    void userCommand(const std::wstring& word);
    // Runs relayout when an element or group asked for it since the last one.
    void relayoutIfRequested();
    // Places every record again (nothing is created) and repaints.
    void relayout();
    // Repaints the whole window, background and foreground.
    void invalidateAll();

    // LayoutInterface
    void requestRelayout() override;
    void invalidate(const ScriptGuiElement& element) override;
    void invalidateRect(const ScriptGuiElement& element, const platform::RECT& rect) override;
    void invalidateForeground(const ScriptGuiElement& element) override;
    platform::POINT clientToScreen(const ScriptGuiElement& element, platform::POINT point) const override;
    ScriptContextPropertyKey<unsigned long> defaultBackColor() const override { return m_backColor; }
    ScriptContextPropertyKey<unsigned long> defaultForeColor() const override { return m_foreColor; }
    using WindowLayout::invalidate;

    // The placement tree. entryRecord finds or creates the record of the
    // header's name under parent (isNew tells which); the root lives under "".
    ScriptLayoutElement& entryRecord(const ScriptLayoutParsing::EntryHeader& header, ScriptLayoutElement& parent,
                                     bool& isNew);
    ScriptLayoutElement& rootRecord();
    // A name beginning with ":" (or empty) is a full path; any other is
    // looked for in the context record, then in its parent, up to the root.
    ScriptLayoutElement* findRecord(const std::wstring& name, const ScriptLayoutElement& context);

    // What the layout holds, for the UI module and for tests.
    bool relayoutRequested() const { return m_relayoutRequested; }
    bool isPositioned() const { return m_positioned; }
    ScriptGuiElement* element(const std::wstring& path) const;
    const ScriptLayoutElement* record(const std::wstring& path) const;
    ScriptGuiElement* keyOwner(int keyId) const;
    bool hasKeyBinding(int keyId) const;

private:
    struct Impl;
    friend struct Impl;
    class IsDestroyedNotifier;

    void onColorsChanged();
    void readKeyBindings(const ScriptRef& view);
    // The record's rectangle in the window's frame.
    platform::RECT itemRect(const std::wstring& path) const;

    ScriptRef m_entries;
    ScriptContext& m_context;
    bool m_positioned;
    bool m_relayoutRequested = false;
    // Entries are placed in their space and drawn in their window's frame,
    // at every arrangement. A positioned view's records are moved into it
    // (by m_relayoutMove again after each relayout); the menu panel keeps
    // its records where they were placed and its items are offset.
    platform::POINT m_relayoutMove{0, 0};
    platform::POINT m_itemOffset{0, 0};
    // Destroyed in reverse: the colour connection, the keys, the records,
    // the elements, then the groups.
    std::map<std::wstring, std::unique_ptr<GroupElement>> m_groups;
    std::map<std::wstring, std::unique_ptr<ScriptGuiElement>> m_elements;
    std::map<std::wstring, ScriptLayoutElement> m_records;
    std::array<std::optional<ScriptContextPropertyKey<ScriptCommand>>, KEY_COUNT> m_keyBindings;
    std::array<ScriptGuiElement*, KEY_COUNT> m_keyOwners{};
    ScriptContextPropertyKey<unsigned long> m_backColor;
    ScriptContextPropertyKey<unsigned long> m_foreColor;
    ScriptContextOnChangedConnection m_colorConnection;
    // The innermost user-command broadcast running on this layout, if any.
    IsDestroyedNotifier* m_isDestroyedNotifyPointer = nullptr;
};

}  // namespace Ui
