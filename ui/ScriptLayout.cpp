/*
 * Builds a tree of named rectangles from a view's entries, creates the elements and groups they
 * describe, and hands the elements to the window layout as items. Construction walks the entries
 * with the creating pass; a relayout walks the same entries with the re-placing pass, which
 * expects their records to exist. Records hold rectangles relative to their parent while the
 * arrangers work in absolute ones, so placing an entry converts between the two. A change of
 * collapse state only sets a flag, and the relayout follows when relayoutIfRequested is called.
 * Key presses and user commands are passed on to the elements from here too.
 */
#include "ui/ScriptLayout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cegui/ScreenDc.h"
#include "core/Failure.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/ScriptElementArranger.h"
#include "ui/ScriptError.h"
#include "ui/Window.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

using platform::HDC;
using platform::LONG;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using ScriptLayoutParsing::EntryHeader;

namespace {

// Indexed by key id, so the order of the names must follow the ids. Fewer names than KEY_COUNT
// would leave null entries for keyIdFromName to compare with.
constexpr const wchar_t* keyNames[KEY_COUNT] = {L"SoftKey1", L"SoftKey2", L"SoftKey3", L"SoftKey4", L"Up",
                                                L"Down",     L"Left",     L"Right",    L"Enter",    L"Power"};

// Unlike a union of drawn areas, an empty rectangle (a hidden entry) counts.
RECT boundingRect(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

template <typename T>
T valueOr(const ScriptContextPropertyKey<T>& key, const T& fallback) {
    const T* value = key.get();
    return value ? *value : fallback;
}

}  // namespace

std::optional<int> keyIdFromName(std::wstring_view name) {
    for (int id = 0; id < KEY_COUNT; ++id)
        if (name == keyNames[id]) return id;
    return std::nullopt;
}

const wchar_t* keyName(int keyId) { return keyId >= 0 && keyId < KEY_COUNT ? keyNames[keyId] : L""; }

// ---- placement records -------------------------------------------------------

std::wstring ScriptLayoutElement::fullName() const { return (parent ? parent->fullName() : std::wstring()) + L":" + name; }

// Rectangles are relative to the parent, so the offsets are summed up to the root: a record at {3,
// 4} in a group at {10, 20} under a root at {5, 5} begins at {18, 29}.
POINT ScriptLayoutElement::absoluteTopLeft() const {
    const POINT origin = parent ? parent->absoluteTopLeft() : POINT{0, 0};
    return POINT{origin.x + rect.left, origin.y + rect.top};
}

RECT ScriptLayoutElement::absoluteRect() const {
    return parent ? platform::offset(rect, parent->absoluteTopLeft()) : rect;
}

// Turns an absolute rectangle into one relative to this record, the reverse of absoluteRect for
// its children: with this record at {15, 25}, a left and top of {18, 29} become {3, 4}.
RECT ScriptLayoutElement::toFrame(const RECT& absolute) const {
    const POINT origin = absoluteTopLeft();
    return platform::offset(absolute, -origin.x, -origin.y);
}

// ---- groups and the user-command guard ---------------------------------------

class ScriptLayout::GroupElement {
public:
    GroupElement(ScriptLayout& layout, const ScriptRef& entry) : m_layout(layout) {
        m_collapse.read(layout.m_context, entry);
        // The callback holds this, so the object must stay at one address; the layout keeps it
        // behind a unique_ptr.
        m_connection = m_collapse.subscribe(layout.m_context, [this] {
            if (m_collapse.update()) m_layout.requestRelayout();
        });
    }

    // The space its members get: no width or no height where it is collapsed.
    RECT collapse(LONG left, LONG top, LONG right, LONG bottom) const {
        // Collapsed sideways, {10, 20, 110, 70} becomes {10, 20, 10, 70}: the members keep the
        // height but get no width.
        return RECT{left, top, m_collapse.horizontal() ? left : right, m_collapse.vertical() ? top : bottom};
    }

private:
    ScriptLayout& m_layout;
    CollapseKeys m_collapse;
    ScriptContextOnChangedConnection m_connection;
};

// Tells a running broadcast that an element's command destroyed the layout.
// Broadcasts may nest (a command that leads back to the same layout): each
// one keeps the one it interrupted, and the layout's end tells them all.
class ScriptLayout::IsDestroyedNotifier {
public:
    explicit IsDestroyedNotifier(ScriptLayout& layout) : m_layout(layout), m_outer(layout.m_isDestroyedNotifyPointer) {
        layout.m_isDestroyedNotifyPointer = this;
    }
    ~IsDestroyedNotifier() {
        // After the layout has gone m_layout dangles, so the pointer is put back only while the
        // layout still lives.
        if (!destroyed) m_layout.m_isDestroyedNotifyPointer = m_outer;
    }
    IsDestroyedNotifier(const IsDestroyedNotifier&) = delete;
    IsDestroyedNotifier& operator=(const IsDestroyedNotifier&) = delete;

    static void notifyAll(IsDestroyedNotifier* innermost) {
        // The notifiers are locals of broadcasts still on the stack, so the chain can be walked
        // while the layout is being destroyed.
        for (IsDestroyedNotifier* notifier = innermost; notifier; notifier = notifier->m_outer)
            notifier->destroyed = true;
    }

    bool destroyed = false;

private:
    ScriptLayout& m_layout;
    IsDestroyedNotifier* m_outer;
};

// ---- the passes --------------------------------------------------------------

struct ScriptLayout::Impl {
    // What a walk over an entries array collects: the union of the placed
    // rectangles and the records placed (each once, even when moved again).
    struct Collection {
        std::optional<RECT> unionRect;
        std::vector<ScriptLayoutElement*> children;

        void add(ScriptLayoutElement& record, const RECT& placed) {
            unionRect = unionRect ? boundingRect(*unionRect, placed) : placed;
            // moveBy goes by this list, so a record listed twice would move twice as far. The
            // union still takes in both rectangles of an entry that was moved.
            if (std::find(children.begin(), children.end(), &record) == children.end()) children.push_back(&record);
        }
        SIZE size() const {
            return unionRect ? SIZE{platform::width(*unionRect), platform::height(*unionRect)} : SIZE{0, 0};
        }
        // An entry aligned inside a larger space keeps its members' arrangement,
        // with the top-left of their union at its own top-left: origin, where
        // the members' frame began while they were placed.
        // Returns how far the members moved.
        POINT placed(const RECT& available, const RECT& placed, POINT origin) {
            if (platform::width(placed) == platform::width(available) &&
                platform::height(placed) == platform::height(available))
                return POINT{0, 0};
            if (!unionRect) return POINT{0, 0};
            // With origin {0, 0} and a union of {30, 10, 80, 40} the shift is {-30, -10}, and a
            // member at left 30 comes to 0.
            const POINT by{origin.x - unionRect->left, origin.y - unionRect->top};
            moveBy(by);
            return by;
        }
        void moveBy(POINT by) {
            // Shifting the direct children is enough: records nested deeper are relative to them
            // and follow.
            for (ScriptLayoutElement* child : children) child->rect = platform::offset(child->rect, by.x, by.y);
        }
    };

    using Pass = ScriptLayoutElement& (*)(ScriptLayout&, const ScriptRef&, ScriptLayoutElement&, HDC, Collection&);

    class Arranger : public ScriptElementArranger {
    public:
        Arranger(ScriptLayout& layout, ScriptLayoutElement& parent, ScriptLayoutElement& record,
                 const EntryHeader& header)
            : m_layout(layout), m_parent(parent), m_record(record), m_header(header) {}

        // The search starts in the entry's own group and goes outward. While the layout is being
        // created a record exists only once the walk has reached its entry, so "Of" cannot name a
        // later one.
        RECT ofRect(const std::wstring& name) override {
            const ScriptLayoutElement* found = m_layout.findRecord(name, m_parent);
            if (!found) throw ScriptError("UiScriptLayout: 'Of' layout element doesn't exist");
            return found->absoluteRect();
        }

    protected:
        ScriptLayout& m_layout;
        ScriptLayoutElement& m_parent;
        ScriptLayoutElement& m_record;
        const EntryHeader& m_header;
    };

    // Creates (or, on the re-placing pass, re-places) an element or a group.
    class ContentArranger : public Arranger {
    public:
        ContentArranger(ScriptLayout& layout, ScriptLayoutElement& parent, ScriptLayoutElement& record,
                        const EntryHeader& header, const ScriptRef& entry, HDC dc, bool creating)
            : Arranger(layout, parent, record, header), m_entry(entry), m_dc(dc), m_creating(creating) {}

        // Sizes the entry by doing its work: a group walks its members and returns the size of
        // their union, an element is measured in the space it is offered. Both passes come through
        // here; the creating one demands an empty slot for the path, the other a filled one.
        SIZE entrySize(LONG left, LONG top, LONG right, LONG bottom) override {
            const std::wstring path = m_record.fullName();
            if (m_header.kind == EntryHeader::Group) {
                auto& group = m_layout.m_groups[path];
                if (m_creating) {
                    int depth = 0;
                    // A group directly under the root has depth 1. The check comes before the
                    // members are walked, so a group that leads back to itself through its content
                    // ends in an error, not in endless recursion.
                    for (const ScriptLayoutElement* scope = m_record.parent; scope; scope = scope->parent) ++depth;
                    if (depth > maxGroupDepth) throw ScriptError("UiScriptLayout: Groups nested too deeply");
                    ::core::checkCondition(group == nullptr, "element == NULL", __FILE__, __LINE__);
                    group = std::make_unique<GroupElement>(m_layout, m_entry);
                } else {
                    ::core::checkCondition(group != nullptr, "element != NULL", __FILE__, __LINE__);
                }
                // The members take their space from this record, so it must hold the group's whole
                // space before the walk. placeEntry replaces it with the aligned rectangle
                // afterwards.
                m_record.rect = m_parent.toFrame(group->collapse(left, top, right, bottom));
                walk(m_layout, m_entry[L"Group"], m_record, m_dc, m_collection, m_creating ? createEntry : relayoutEntry);
                return m_collection.size();
            }
            if (m_creating) createElement(path);
            ScriptGuiElement* element = m_layout.element(path);
            ::core::checkCondition(element != nullptr, "element != NULL", __FILE__, __LINE__);
            return element->measure(m_dc, right - left, bottom - top);
        }

        // A group's members were placed from the top-left of the space.
        void entryPlaced(const RECT& available, const RECT& placed) override {
            m_collection.placed(available, placed, POINT{available.left, available.top});
        }

    private:
        void createElement(const std::wstring& path) {
            const ElementFactory& factory = ElementTypeRegistry::current().factory(*m_header.type);
            auto& slot = m_layout.m_elements[path];
            ::core::checkCondition(slot == nullptr, "element == NULL", __FILE__, __LINE__);
            slot = factory(m_header.name, m_layout, m_layout.m_context);
            ::core::checkCondition(slot != nullptr, "element != NULL", __FILE__, __LINE__);
            ScriptGuiElement& element = *slot;
            // The element is in the map before load runs, so a lookup by its path from within load
            // finds it.
            element.load(m_entry);
            const unsigned long claimed = element.claimedKeys();
            // One bit per key id: a mask of 5 claims ids 0 and 2, "SoftKey1" and "SoftKey3". When
            // two elements claim a key, the one created later gets it.
            for (int key = 0; key < KEY_COUNT; ++key)
                if (claimed & (1ul << key)) m_layout.m_keyOwners[key] = &element;
        }

        const ScriptRef& m_entry;
        HDC m_dc;
        bool m_creating;
        Collection m_collection;
    };

    // Places an existing record again with its current size.
    class MoveArranger : public Arranger {
    public:
        MoveArranger(ScriptLayout& layout, ScriptLayoutElement& parent, ScriptLayoutElement& record,
                     const EntryHeader& header, HDC dc)
            : Arranger(layout, parent, record, header), m_dc(dc) {}

        SIZE entrySize(LONG left, LONG top, LONG right, LONG bottom) override {
            if (ScriptGuiElement* element = m_layout.element(m_record.fullName()))
                return element->measure(m_dc, right - left, bottom - top);
            return SIZE{platform::width(m_record.rect), platform::height(m_record.rect)};
        }

    private:
        HDC m_dc;
    };

    // Places a positioned view: its entries go into the root, whose frame is
    // the view's own rectangle.
    class WindowArranger : public ScriptElementArranger {
    public:
        WindowArranger(ScriptLayout& layout, ScriptLayoutElement& root, HDC dc)
            : m_layout(layout), m_root(root), m_dc(dc) {}

        SIZE entrySize(LONG left, LONG top, LONG right, LONG bottom) override {
            // The entries are placed as if the window's top-left were {0, 0}, because where the
            // window goes is known only after their size has been returned.
            m_root.rect = RECT{0, 0, right - left, bottom - top};
            walk(m_layout, m_layout.m_entries, m_root, m_dc, m_collection, createEntry);
            return m_collection.size();
        }
        RECT ofRect(const std::wstring&) override { throw ScriptError("ScriptLayout: View positions cannot have 'Of'"); }
        // The entries were placed in the view's own frame, which begins at
        // the top-left of its window wherever the view is put.
        void entryPlaced(const RECT& available, const RECT& placed) override {
            moved = m_collection.placed(available, placed, POINT{0, 0});
        }

        // How far the entries were moved into the window's frame (a view
        // smaller than its space: what they take begins at its top-left).
        POINT moved{0, 0};

    private:
        ScriptLayout& m_layout;
        ScriptLayoutElement& m_root;
        HDC m_dc;
        Collection m_collection;
    };

    static void walk(ScriptLayout& layout, const ScriptRef& entries, ScriptLayoutElement& parent, HDC dc,
                     Collection& collection, Pass pass) {
        ScriptTypes::forEachArrayElement(entries,
                                         [&](const ScriptRef& entry) { pass(layout, entry, parent, dc, collection); });
    }

    // Finds or makes the record, works out an absolute rectangle for the kind of entry and stores
    // it relative to the parent. A relayout replays the entries in script order, so an entry is
    // first put in its original place and then moved again by its later "Move".
    static ScriptLayoutElement& placeEntry(ScriptLayout& layout, const ScriptRef& entry, ScriptLayoutElement& parent,
                                           HDC dc, Collection& collection, bool creating) {
        const EntryHeader header = ScriptLayoutParsing::readEntryHeader(entry);
        bool isNew = false;
        ScriptLayoutElement& record = layout.entryRecord(header, parent, isNew);
        if (!creating) ::core::checkCondition(!isNew, "!isNew", __FILE__, __LINE__);
        const RECT available = parent.absoluteRect();
        RECT placed{};
        switch (header.kind) {
        case EntryHeader::Locate:
            if (creating && !isNew) throw ScriptError("UiScriptLayout: Element already exists");
            placed = locate(layout, entry[L"Locate"], parent);
            break;
        case EntryHeader::Move: {
            // The record is looked up by path under this parent, without the outward search that
            // "Of" and "Locate" use.
            if (isNew) throw ScriptError("UiScriptLayout: Can't move element - doesn't exist");
            MoveArranger arranger(layout, parent, record, header, dc);
            arranger.arrange(placed, entry, available, std::nullopt);
            break;
        }
        case EntryHeader::Element:
        case EntryHeader::Group: {
            if (creating && !isNew) throw ScriptError("UiScriptLayout: Element already exists");
            ContentArranger arranger(layout, parent, record, header, entry, dc, creating);
            arranger.arrange(placed, entry, available, std::nullopt);
            break;
        }
        }
        // Comes after arrange, which for a group used this field as the members' space. Members
        // are relative to the group, so they follow it to its final place.
        record.rect = parent.toFrame(placed);
        collection.add(record, placed);
        return record;
    }

    static ScriptLayoutElement& createEntry(ScriptLayout& layout, const ScriptRef& entry, ScriptLayoutElement& parent,
                                            HDC dc, Collection& collection) {
        return placeEntry(layout, entry, parent, dc, collection, true);
    }

    static ScriptLayoutElement& relayoutEntry(ScriptLayout& layout, const ScriptRef& entry,
                                              ScriptLayoutElement& parent, HDC dc, Collection& collection) {
        return placeEntry(layout, entry, parent, dc, collection, false);
    }

    // The bounding rectangle of the named records.
    static RECT locate(ScriptLayout& layout, const ScriptRef& names, const ScriptLayoutElement& context) {
        // {0, 0, 40, 10} and {30, 20, 60, 50} give {0, 0, 60, 50}. The result stays unset for an
        // empty list, which has no rectangle to give and is an error.
        std::optional<RECT> result;
        ScriptTypes::forEachArrayElement(names, [&](const ScriptRef& name) {
            const ScriptLayoutElement* found = layout.findRecord(name.getString(), context);
            if (!found) throw ScriptError("UiScriptLayout: Can't locate element - doesn't exist");
            const RECT rect = found->absoluteRect();
            result = result ? boundingRect(*result, rect) : rect;
        });
        if (!result) throw ScriptError("UiScriptLayout: No elements to locate");
        return *result;
    }
};

// ---- the layout ----------------------------------------------------------------

ScriptLayout::ScriptLayout(const ScriptRef& view, const ScriptRef& entries, ScriptContext& context, RECT& area,
                           bool positioned, std::optional<MenuLocation> menuLocation)
    : m_entries(entries), m_context(context), m_positioned(positioned) {
    const cegui::ScreenDc dc;
    m_backColor = context.parsePropertyOrDefault<unsigned long>(view[L"BackColor"], 0xFFFFFF);
    m_foreColor = context.parsePropertyOrDefault<unsigned long>(view[L"ForeColor"], 0x000000);
    m_colorConnection = context.registerOnChanged([this] { onColorsChanged(); }, m_backColor, m_foreColor);
    setBackgroundColor(static_cast<platform::COLORREF>(valueOr<unsigned long>(m_backColor, 0xFFFFFF)));

    ScriptLayoutElement& root = rootRecord();
    if (!positioned) {
        root.rect = area;
        Impl::Collection collection;
        Impl::walk(*this, entries, root, dc, collection, Impl::createEntry);
        // area comes in as the space on offer and goes out as what the entries took. For {10, 30,
        // 110, 80} the offset is {-10, -30}, so an entry at {15, 35} becomes an item at {5, 5};
        // with no entries the area is empty.
        area = collection.unionRect.value_or(RECT{0, 0, 0, 0});
        // The window is made where the entries are, so its frame begins at
        // the top-left of what they take.
        m_itemOffset = POINT{-area.left, -area.top};
    } else {
        Impl::WindowArranger arranger(*this, root, dc);
        RECT placed{};
        arranger.arrange(placed, view, area, menuLocation);
        area = placed;
        m_relayoutMove = arranger.moved;
    }

    // Items are added once placing is over, because a later "Move" or the alignment of a group can
    // still change a rectangle.
    for (const auto& [path, element] : m_elements) addItem(element.get(), itemRect(path));
    readKeyBindings(view);
    // What the elements asked for while they loaded (a table's first row
    // count) this first arrangement measured already.
    m_relayoutRequested = false;
}

// Running broadcasts are told first, so they stop before touching the elements again. The colour
// callback is cut off while the layout is still whole, and the raw key owner pointers are cleared
// before the elements they point to are destroyed.
ScriptLayout::~ScriptLayout() {
    IsDestroyedNotifier::notifyAll(m_isDestroyedNotifyPointer);
    m_colorConnection.disconnect();
    for (auto& binding : m_keyBindings) binding.reset();
    m_keyOwners.fill(nullptr);
    m_records.clear();
    m_elements.clear();
    m_groups.clear();
}

void ScriptLayout::readKeyBindings(const ScriptRef& view) {
    const ScriptRef keys = view[L"Keys"];
    if (!keys.isValid()) return;
    ScriptTypes::forEachArrayElement(keys, [this](const ScriptRef& binding) {
        const std::optional<int> id = keyIdFromName(binding[L"Key"].getString());
        if (!id) throw ScriptError("UiScriptLayout: Unknown 'Key'");
        // The menu panel never runs a binding: it only needs to know the key
        // is bound, and takes no properties for a command it would not run.
        m_keyBindings[*id] = m_positioned ? m_context.parseProperty<ScriptCommand>(binding[L"Command"])
                                          : ScriptContextPropertyKey<ScriptCommand>{};
    });
}

void ScriptLayout::onColorsChanged() {
    setBackgroundColor(static_cast<platform::COLORREF>(valueOr<unsigned long>(m_backColor, 0xFFFFFF)));
    invalidateAll();
}

// A binding takes precedence over the element that claimed the key, even when its command property
// holds nothing and the press has no effect. Without a binding the press goes to the owner, unless
// it is hidden.
void ScriptLayout::handleKey(int keyId) {
    if (keyId < 0 || keyId >= KEY_COUNT) return;
    if (const auto& binding = m_keyBindings[keyId]) {
        // The view's main layout runs the binding; the menu panel, which gets
        // the same press next, only keeps the key from its elements.
        if (!m_positioned) return;
        const ScriptCommand* current = binding->get();
        if (!current) return;
        // A copy: the command may destroy this layout and its properties.
        const ScriptCommand command = *current;
        command.execute();
        return;
    }
    ScriptGuiElement* owner = m_keyOwners[keyId];
    if (owner && owner->isVisible()) owner->handleKey(keyId);
}

// A command may destroy the layout and with it the map being walked. The notifier lives on the
// stack, so its flag can still be read then, and the loop returns before it steps the iterator.
void ScriptLayout::userCommand(const std::wstring& word) {
    IsDestroyedNotifier notifier(*this);
    for (const auto& [path, element] : m_elements) {
        if (!element->isVisible()) continue;
        element->userCommand(word);
        if (notifier.destroyed) return;
    }
}

void ScriptLayout::relayoutIfRequested() {
    if (!m_relayoutRequested) return;
    // Cleared first, so a request made during the pass is kept for the next call.
    m_relayoutRequested = false;
    relayout();
}

// Places the existing records again and moves the window items to match. The root keeps the space
// it was given at creation. The shift from creation is repeated, not worked out again, so an entry
// that the pass puts where it was before stays put in the window.
void ScriptLayout::relayout() {
    const cegui::ScreenDc dc;
    ScriptLayoutElement& root = rootRecord();
    Impl::Collection collection;
    Impl::walk(*this, m_entries, root, dc, collection, Impl::relayoutEntry);
    // Into the window's frame as when the layout was made: the window stays
    // where it was put.
    collection.moveBy(m_relayoutMove);
    for (const auto& [path, element] : m_elements) moveElement(element.get(), itemRect(path));
    invalidateAll();
}

RECT ScriptLayout::itemRect(const std::wstring& path) const {
    return platform::offset(m_records.at(path).absoluteRect(), m_itemOffset.x, m_itemOffset.y);
}

void ScriptLayout::invalidateAll() {
    if (!m_window) return;
    const SIZE size = m_window->clientSize();
    invalidateBackground(RECT{0, 0, size.cx, size.cy});
}

// Several requests before the next relayoutIfRequested cost one pass.
void ScriptLayout::requestRelayout() { m_relayoutRequested = true; }

void ScriptLayout::invalidate(const ScriptGuiElement& element) { invalidateElement(&element); }

// rect is relative to the element: {0, 0, 5, 5} in an item at {20, 40} marks {20, 40, 25, 45}.
void ScriptLayout::invalidateRect(const ScriptGuiElement& element, const RECT& rect) {
    const RECT item = elementRect(&element);
    WindowLayout::invalidate(platform::offset(rect, item.left, item.top));
}

void ScriptLayout::invalidateForeground(const ScriptGuiElement& element) { redrawElement(&element); }

POINT ScriptLayout::clientToScreen(const ScriptGuiElement& element, POINT point) const {
    const RECT item = elementRect(&element);
    const POINT client = platform::offset(point, item.left, item.top);
    return m_window ? m_window->clientToScreen(client) : client;
}

ScriptLayoutElement& ScriptLayout::entryRecord(const EntryHeader& header, ScriptLayoutElement& parent, bool& isNew) {
    // A top-level "A" is stored under "::A" and a member "B" of it under "::A:B", the same strings
    // fullName() builds.
    const std::wstring path = parent.fullName() + L":" + header.name;
    auto it = m_records.find(path);
    isNew = it == m_records.end();
    if (isNew) {
        // The root is counted too, so maxLayoutRecords entries fit beside it: with a limit of 3
        // the fourth entry finds 4 records and is refused.
        if (m_records.size() > maxLayoutRecords) throw ScriptError("UiScriptLayout: Too many layout elements");
        it = m_records.try_emplace(path).first;
        it->second.name = header.name;
        // Children point at their parent's record, so m_records must keep records in place as it
        // grows.
        it->second.parent = &parent;
    }
    return it->second;
}

// The root's key is the empty string; the first call creates it and later calls return the same
// record.
ScriptLayoutElement& ScriptLayout::rootRecord() { return m_records.try_emplace(std::wstring()).first->second; }

// An empty name is the root and a leading colon marks a full path, both looked up as they stand.
// Other names are tried from the innermost scope outward: "B" sought from the group "::A" tries
// "::A:B", then "::B".
ScriptLayoutElement* ScriptLayout::findRecord(const std::wstring& name, const ScriptLayoutElement& context) {
    if (name.empty() || name.front() == L':') {
        const auto it = m_records.find(name);
        return it == m_records.end() ? nullptr : &it->second;
    }
    for (const ScriptLayoutElement* scope = &context; scope; scope = scope->parent) {
        const auto it = m_records.find(scope->fullName() + L":" + name);
        if (it != m_records.end()) return &it->second;
    }
    return nullptr;
}

ScriptGuiElement* ScriptLayout::element(const std::wstring& path) const {
    const auto it = m_elements.find(path);
    return it == m_elements.end() ? nullptr : it->second.get();
}

const ScriptLayoutElement* ScriptLayout::record(const std::wstring& path) const {
    const auto it = m_records.find(path);
    return it == m_records.end() ? nullptr : &it->second;
}

ScriptGuiElement* ScriptLayout::keyOwner(int keyId) const {
    return keyId >= 0 && keyId < KEY_COUNT ? m_keyOwners[keyId] : nullptr;
}

// True also where the menu panel stored an empty key, since the test is on the optional and not on
// the command.
bool ScriptLayout::hasKeyBinding(int keyId) const {
    return keyId >= 0 && keyId < KEY_COUNT && m_keyBindings[keyId].has_value();
}

}  // namespace Ui
