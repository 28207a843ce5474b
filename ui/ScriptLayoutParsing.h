#pragma once
// The placement words of a layout entry (and of a positioned view): what
// kind of entry it is and its name, the edges it may use ("Left", "Right",
// "Top", "Bottom", each at an edge of the available space or of another
// record, with a margin) and how it sits in that space ("HAlign", "VAlign").

#include <optional>
#include <string>

#include "platform/GdiTypes.h"

namespace Ui {

class ScriptRef;

namespace ScriptLayoutParsing {

struct EntryHeader {
    enum Kind { Element = 0, Group = 1, Move = 2, Locate = 3 };

    std::wstring name;                // "Name", or the "Move" target
    std::optional<std::wstring> type;  // "Type" of an element entry
    Kind kind = Element;
};

// Throws ScriptError for an entry that is none of the four kinds.
EntryHeader readEntryHeader(const ScriptRef& entry);

// Margins and the other placement numbers are kept far inside the range of
// a coordinate, so that adding them up can never overflow.
constexpr platform::LONG maxCoordinate = 1 << 20;
platform::LONG clampCoordinate(long long value);

struct HPosition {
    enum At { Left = 0, Right = 1 };
    At at = Left;
    std::optional<std::wstring> of;
    std::optional<platform::LONG> margin;
};

struct VPosition {
    enum At { Top = 0, Bottom = 1 };
    At at = Top;
    std::optional<std::wstring> of;
    std::optional<platform::LONG> margin;
};

struct Positions {
    std::optional<HPosition> left;
    std::optional<HPosition> right;
    std::optional<VPosition> top;
    std::optional<VPosition> bottom;
};

// A member that exists is a position, whatever its value; its "At" must be
// a string of the two words ("UiScriptLayoutParsing: Invalid value for 'At'").
Positions readPositions(const ScriptRef& entry);

struct Alignment {
    enum Align { Fill = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Center = 5, Menu = 6 };
    std::optional<Align> hAlign;
    std::optional<Align> vAlign;
};

// A string outside the words allowed in the member is a ScriptError; any
// other value counts as absent.
Alignment readAlignment(const ScriptRef& entry);

}  // namespace ScriptLayoutParsing
}  // namespace Ui
