/*
 * Turns the members of one layout entry into plain structs: its kind and name, the edges it is
 * tied to, and its alignment. The three readers share no state, read only the entry they are given
 * and can run in any order. An absent optional member comes back as an empty optional, while an
 * unknown placement word throws ScriptError, so a caller gets a complete struct or an exception.
 */
#include "ui/ScriptLayoutParsing.h"

#include <algorithm>
#include <utility>

#include "core/Saturate.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"

namespace Ui::ScriptLayoutParsing {

using platform::LONG;

// The order of the tests decides the kind: a string "Name" hides "Move", and a string "Type" hides
// "Group" and "Locate". An entry with "Name", "Type" and "Group" is therefore an Element, and the
// clash check below is not reached.
EntryHeader readEntryHeader(const ScriptRef& entry) {
    EntryHeader header;
    const std::optional<std::wstring> name = entry[L"Name"].tryGetString();
    if (!name) {
        const std::optional<std::wstring> move = entry[L"Move"].tryGetString();
        if (!move) throw ScriptError("UiScriptLayoutParsing: Neither 'Name' nor 'Move' found in layout element");
        header.name = *move;
        header.kind = EntryHeader::Move;
        return header;
    }
    header.name = *name;
    header.type = entry[L"Type"].tryGetString();
    if (header.type) {
        header.kind = EntryHeader::Element;
        return header;
    }
    // Presence alone counts here, whereas "Name", "Move" and "Type" must be strings to be seen.
    const bool group = entry[L"Group"].isValid();
    const bool locate = entry[L"Locate"].isValid();
    if (group && locate) throw ScriptError("UiScriptLayoutParsing: Both 'Group' and 'Locate' found in layout element");
    if (!group && !locate)
        throw ScriptError("UiScriptLayoutParsing: Neither 'Type' nor 'Group' nor 'Locate' found in layout element");
    header.kind = group ? EntryHeader::Group : EntryHeader::Locate;
    return header;
}

LONG clampCoordinate(long long value) { return static_cast<LONG>(std::clamp<long long>(value, -maxCoordinate, maxCoordinate)); }

namespace {

// first and second must be given in the order of Position::At, because the matched word is stored
// as 0 or 1. For "Bottom", an "At" of "Bottom" matches second and becomes 1, VPosition::Bottom.
template <typename Position>
std::optional<Position> readPosition(const ScriptRef& entry, const wchar_t* key, const wchar_t* first,
                                     const wchar_t* second) {
    const ScriptRef member = entry[key];
    if (!member.isValid()) return std::nullopt;
    Position position;
    const std::wstring at = member[L"At"].getString();
    if (at == first)
        position.at = static_cast<typename Position::At>(0);
    else if (at == second)
        position.at = static_cast<typename Position::At>(1);
    else
        throw ScriptError("UiScriptLayoutParsing: Invalid value for 'At'");
    position.of = member[L"Of"].tryGetString();
    // The double is saturated before it is clamped, since a plain cast of a value beyond long long
    // is undefined. A margin of 5000000 ends as 1048576.
    if (const std::optional<double> margin = member[L"Margin"].tryGetNumber())
        position.margin = clampCoordinate(core::saturatingCast<long long>(*margin));
    return position;
}

using Words = std::pair<const wchar_t*, Alignment::Align>;

// Words match exactly, including case. The array reference fixes each table at five words.
std::optional<Alignment::Align> readAlign(const ScriptRef& entry, const wchar_t* key, const Words (&words)[5],
                                          const char* error) {
    const std::optional<std::wstring> word = entry[key].tryGetString();
    if (!word) return std::nullopt;
    for (const auto& [text, align] : words)
        if (*word == text) return align;
    throw ScriptError(error);
}

}  // namespace

Positions readPositions(const ScriptRef& entry) {
    Positions positions;
    positions.left = readPosition<HPosition>(entry, L"Left", L"Left", L"Right");
    positions.right = readPosition<HPosition>(entry, L"Right", L"Left", L"Right");
    positions.top = readPosition<VPosition>(entry, L"Top", L"Top", L"Bottom");
    positions.bottom = readPosition<VPosition>(entry, L"Bottom", L"Top", L"Bottom");
    return positions;
}

Alignment readAlignment(const ScriptRef& entry) {
    // "Menu" is accepted in both directions, as no menu location is known here to check it
    // against.
    static const Words horizontal[] = {{L"Fill", Alignment::Fill},     {L"Left", Alignment::Left},
                                       {L"Right", Alignment::Right},   {L"Center", Alignment::Center},
                                       {L"Menu", Alignment::Menu}};
    static const Words vertical[] = {{L"Fill", Alignment::Fill},     {L"Top", Alignment::Top},
                                     {L"Bottom", Alignment::Bottom}, {L"Center", Alignment::Center},
                                     {L"Menu", Alignment::Menu}};
    Alignment alignment;
    alignment.hAlign = readAlign(entry, L"HAlign", horizontal, "UiScriptLayoutParsing: Invalid value for 'HAlign'");
    alignment.vAlign = readAlign(entry, L"VAlign", vertical, "UiScriptLayoutParsing: Invalid value for 'VAlign'");
    return alignment;
}

}  // namespace Ui::ScriptLayoutParsing
