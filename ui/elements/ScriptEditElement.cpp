/*
 * Builds a line of fields from a format string: fixed texts, option lists and numbers, the latter
 * as a list or as separate digits. Each field holds its possible texts and the index of the one
 * shown; stepping changes that index and runs the field's callback, which writes the number back
 * to its Current property. Changes to the format, options, limits or number formats run rebuild,
 * which makes the fields afresh from the properties. Keys and user command words end in the same
 * five actions. Drawing and measuring read the finished fields.
 */
#include "ui/elements/ScriptEditElement.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cmath>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "core/StringUtil.h"
#include "platform/Debug.h"
#include "platform/Gdi.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"

namespace Ui {

namespace {

platform::LOGFONTW fontOf(const ScriptContextPropertyKey<platform::LOGFONTW>& key) {
    return currentValue(key, ScriptValueType<platform::LOGFONTW>::makeDefault());
}

// A field is as wide as its widest text, so stepping through the options never shifts its
// neighbours.
int widestOption(platform::HDC dc, const ScriptEditElement::Field& field) {
    int widest = 0;
    for (const std::wstring& option : field.options)
        if (!option.empty()) widest = std::max<int>(widest, cegui::textExtent(dc, option).cx);
    return widest;
}

// A number of gui.json or of a screen as a whole number; NaN is 0.
int wholeNumber(const ScriptContextPropertyKey<double>& key) { return core::saturatingCast<int>(currentValue(key, 0.0), 0); }

}  // namespace

ScriptEditElement::ScriptEditElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, false) {}

ScriptEditElement::~ScriptEditElement() = default;

void ScriptEditElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_onOk = context().parseProperty<ScriptCommand>(entry[L"OnOk"]);
    m_format = context().parseProperty<UiString>(entry[L"Format"]);
    m_isValid = context().parsePropertyOrDefault<bool>(entry[L"IsValid"], true);
    m_selectionColors.load(context(), entry);
    // Pairs the entry's members with the actions they name. The text stored under a member becomes
    // the word userCommand looks up; if two members hold the same word, the later row wins.
    const std::pair<const wchar_t*, Action> names[] = {
        {L"PreviousCommand", &ScriptEditElement::previous},   {L"NextCommand", &ScriptEditElement::next},
        {L"IncrementCommand", &ScriptEditElement::increment}, {L"DecrementCommand", &ScriptEditElement::decrement},
        {L"OkCommand", &ScriptEditElement::ok},
    };
    for (const auto& [member, action] : names) {
        const ScriptRef word = entry[member];
        if (!word.isValid()) continue;
        const std::wstring text = word.getString();
        if (!text.empty()) m_userCommands[text] = action;
    }
    // Must be set before rebuild, which looks up the names found in the format here.
    m_elements = entry[L"Elements"];
    rebuild();
}

// Parses an element's entry the first time its name is met and keeps the keys for later rebuilds.
// What is kept is the keys, not the values, so a rebuild still reads the current ones.
const ScriptEditElement::Description& ScriptEditElement::description(const std::wstring& name) {
    const auto found = m_descriptions.find(name);
    if (found != m_descriptions.end()) return found->second;
    const ScriptRef entry = m_elements[name];
    if (!entry.isValid()) throw ScriptError("Edit element: no '" + StringUtil::toNarrow(name) + "' in 'Elements'");
    Description d;
    d.name = name;
    const ScriptRef options = entry[L"Options"];
    // An entry with Options is a list, and its Min, Max and Format are not looked at.
    if (options.isValid()) {
        d.hasOptions = true;
        d.options = context().parseArrayProperty<UiString>(options);
    } else {
        d.min = context().parsePropertyOrDefault<double>(entry[L"Min"], 0.0);
        d.max = context().parsePropertyOrDefault<double>(entry[L"Max"], 0.0);
        d.format = context().parseProperty<UiString>(entry[L"Format"]);
    }
    d.current = context().parsePropertyOrDefault<double>(entry[L"Current"], 0.0);
    return m_descriptions.emplace(name, std::move(d)).first->second;
}

void ScriptEditElement::rebuild() {
    // Replaces the subscription whose callback may be running now: the
    // context keeps a copy of a callback while it runs.
    m_rebuildConnection = context().registerOnChanged([this] { rebuild(); }, m_format);
    // The callbacks refer to fields by index, so the fields are replaced as a whole and the
    // selection starts over.
    m_fields.clear();
    m_selection = -1;
    const std::wstring format = currentValue(m_format).text();
    // Matches either a run of text without an opening brace or a name in braces: "{H}:{M}" gives
    // the name H, the text ":" and the name M. A literal opening brace is written "{{}", which
    // arrives as the name "{".
    static const boost::wregex pieces(L"([^\\{]+)|(?:\\{([^\\}]+)\\})");
    for (boost::wsregex_iterator it(format.begin(), format.end(), pieces), end; it != end; ++it) {
        const boost::wsmatch& match = *it;
        if (match[1].matched) {
            addFixed(match.str(1));
        } else if (match.str(2) == L"{") {
            addFixed(L"{");
        } else {
            const Description& d = description(match.str(2));
            if (d.hasOptions)
                addOptions(d);
            else
                addNumber(d);
        }
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Fixed texts have one option and cannot be stepped, so the first field with a choice is
        // selected. If there is none, the selection stays -1 and moving and stepping do nothing.
        if (m_fields[i].options.size() >= 2) {
            m_selection = static_cast<int>(i);
            break;
        }
    }
    invalidateSelf();
}

// Called before fields are added, with the number about to come, so the limit is never exceeded.
void ScriptEditElement::checkFieldCount(std::size_t more) const {
    if (m_fields.size() + more > MAX_FIELDS) throw ScriptError("Edit element has too many fields");
}

void ScriptEditElement::addFixed(const std::wstring& text) {
    checkFieldCount(1);
    // One option and no callback: the field is drawn but can be neither selected nor changed.
    m_fields.push_back(Field{{text}, 0, 0, {}});
}

void ScriptEditElement::writeCurrent(const ScriptContextPropertyKey<double>& current, double value) {
    context().setProperty(current, value);
}

// A value the field cannot show is shown at the nearest end and written
// back, so that what the screen holds is what the user sees.
int ScriptEditElement::limitCurrent(const Description& d, int min, int max) {
    const double value = currentValue(d.current, 0.0);
    // A value that is not a number falls back to min.
    const int wanted = core::saturatingCast<int>(value, min);
    const int shown = std::clamp(wanted, min, max);
    // Compares the whole number with the original double, so a fraction or NaN counts as a
    // mismatch too and is replaced in the property.
    if (shown != value) {
        platform::debugPrint(L"Edit element '%s': Current %g of '%s' outside %d to %d, shown as %d\r\n", m_name, value,
                             d.name, min, max, shown);
        writeCurrent(d.current, shown);
    }
    return shown;
}

void ScriptEditElement::addOptions(const Description& d) {
    // Adds to the subscription rebuild has just made. Current is not attached, so writing a value
    // back does not by itself cause a rebuild.
    context().attachOnChanged(m_rebuildConnection, d.options);
    Field field;
    for (const UiString& option : context().arrayProperty(d.options)) field.options.push_back(option.text());
    checkFieldCount(1);
    // No options: a field that shows nothing.
    if (!field.options.empty()) field.current = limitCurrent(d, 0, static_cast<int>(field.options.size()) - 1);
    const ScriptContextPropertyKey<double> current = d.current;
    // The index is the place the field takes in the push_back below, so nothing may be added in
    // between. An index is captured because a pointer would break when the vector grows.
    field.changed = [this, current, index = m_fields.size()] { writeCurrent(current, m_fields[index].current); };
    m_fields.push_back(std::move(field));
}

void ScriptEditElement::addNumber(const Description& d) {
    context().attachOnChanged(m_rebuildConnection, d.min);
    context().attachOnChanged(m_rebuildConnection, d.max);
    context().attachOnChanged(m_rebuildConnection, d.format);
    const int min = wholeNumber(d.min);
    const int max = wholeNumber(d.max);
    if (max < min) throw ScriptError("Edit element values out of range");
    const std::wstring format = currentValue(d.format).text();
    if (format.empty()) {
        // Digit fields have no place for a sign, so a negative range needs a Format and becomes a
        // list.
        if (min < 0) throw ScriptError("Edit element value out of range");
        addDigits(d, min, max, limitCurrent(d, min, max));
        return;
    }
    // Widened to 64 bits because the distance between two int limits can exceed int.
    if (static_cast<std::int64_t>(max) - min + 1 > MAX_LIST_OPTIONS) throw ScriptError("Edit element list too long");
    checkFieldCount(1);
    Field field;
    try {
        // The 64-bit counter lets the loop end even when max is the largest int, where an int
        // would overflow. A format that does not fit one number throws and is reported as a
        // ScriptError.
        for (std::int64_t n = min; n <= max; ++n) field.options.push_back((boost::wformat(format) % n).str());
    } catch (const boost::io::format_error& e) {
        throw ScriptError(std::string("Edit element 'Format': ") + e.what());
    }
    // The index counts from min: for 5 to 12 with value 7 it is 2 with offset 5, and the callback
    // below writes 2 + 5 = 7.
    field.current = limitCurrent(d, min, max) - min;
    field.offset = min;
    const ScriptContextPropertyKey<double> current = d.current;
    field.changed = [this, current, index = m_fields.size()] {
        writeCurrent(current, static_cast<double>(m_fields[index].current) + m_fields[index].offset);
    };
    m_fields.push_back(std::move(field));
}

// Splits the number into one field per digit, working on max, min and value in parallel until the
// two limits agree. For 10 to 59 with value 37, the units offer 0 to 9 with index 7, then the tens
// offer 1 to 5 with offset 1 and index 2. For 2010 to 2019 the units vary and the shared 201
// becomes one fixed field.
void ScriptEditElement::addDigits(const Description& d, int min, int max, int value) {
    static const wchar_t* const digits[] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
    // Units first; the fields go in from the most significant.
    std::vector<Field> group;
    int hi = max, lo = min, v = value;
    while (hi != lo) {
        Field field;
        // Equal higher parts mean this is the last digit that differs, so lo % 10 to hi % 10 is
        // its exact range.
        if (hi / 10 == lo / 10) {
            // The leading digit that varies offers only the digits the range reaches.
            for (int digit = lo % 10; digit <= hi % 10; ++digit) field.options.push_back(digits[digit]);
            field.offset = lo % 10;
            field.current = v % 10 - lo % 10;
        } else {
            field.options.assign(std::begin(digits), std::end(digits));
            field.current = v % 10;
        }
        group.push_back(std::move(field));
        hi /= 10;
        lo /= 10;
        v /= 10;
    }
    // The digits that Min and Max share.
    if (v != 0) group.push_back(Field{{(boost::wformat(L"%d") % v).str()}, 0, v, {}});
    checkFieldCount(group.size());
    // Where the group starts among the fields; with the count it lets a callback find its sibling
    // digits.
    const std::size_t first = m_fields.size();
    const ScriptContextPropertyKey<double> current = d.current;
    for (auto field = group.rbegin(); field != group.rend(); ++field) {
        // Each digit rewrites the whole number, since Current holds the number and not its digits.
        field->changed = [this, current, first, count = group.size()] { writeDigits(current, first, count); };
        m_fields.push_back(std::move(*field));
    }
}

void ScriptEditElement::writeDigits(const ScriptContextPropertyKey<double>& current, std::size_t first,
                                    std::size_t count) {
    // In 64 bits: a wrapped digit may form a number above Max, and Max may be near the top of int.
    std::int64_t value = 0;
    // Reads from the most significant field on. Index 2 with offset 1 gives 3, then 3 * 10 + 7 =
    // 37. A shared prefix takes part through its offset: 201, then 201 * 10 + 5 = 2015.
    for (std::size_t i = first; i < first + count; ++i) value = value * 10 + m_fields[i].current + m_fields[i].offset;
    writeCurrent(current, static_cast<double>(value));
}

void ScriptEditElement::handleKey(int keyId) {
    switch (keyId) {
    case 4: increment(); break;
    case 5: decrement(); break;
    case 6: previous(); break;
    case 7: next(); break;
    case 8: ok(); break;
    default: break;
    }
}

void ScriptEditElement::userCommand(const std::wstring& word) {
    const auto found = m_userCommands.find(word);
    // The map holds pointers to member functions, so the action is called on this element. An
    // unknown word is ignored.
    if (found != m_userCommands.end()) (this->*(found->second))();
}

void ScriptEditElement::moveSelection(int by) {
    if (m_selection < 0) return;
    const int n = static_cast<int>(m_fields.size());
    do {
        // Adding n keeps the remainder from going negative: from field 0 of 5, a step of -1 gives
        // (0 + 5 - 1) % 5 = 4. The loop ends because the field it started from has at least two
        // options itself, so a lone choice is selected again.
        m_selection = (m_selection + n + by) % n;
    } while (m_fields[m_selection].options.size() < 2);
    invalidateSelf();
}

void ScriptEditElement::previous() { moveSelection(-1); }
void ScriptEditElement::next() { moveSelection(1); }

void ScriptEditElement::step(int by) {
    if (m_selection < 0) return;
    Field& field = m_fields[m_selection];
    const int count = static_cast<int>(field.options.size());
    // Wraps around in the same way: past the last option comes the first, and before the first the
    // last.
    field.current = (field.current + count + by) % count;
    invalidateSelf();
    // The write may rebuild the fields (a range bound to the value): the
    // field is not used after it.
    const std::function<void()> changed = field.changed;
    // Runs a copy, because a rebuild clears the fields and would destroy the field's own function
    // object while it is running.
    if (changed) changed();
}

void ScriptEditElement::increment() { step(1); }
void ScriptEditElement::decrement() { step(-1); }

void ScriptEditElement::ok() {
    if (!currentValue(m_isValid, true)) return;
    // The command may close the view and destroy this element.
    const ScriptCommand command = currentValue(m_onOk);
    // Works on a local copy of the command, so it does not depend on this element's members;
    // nothing of the element may be used after this call.
    command.execute();
}

// Joins the texts now shown. A field without options is left out because its index points at
// nothing.
std::wstring ScriptEditElement::text() const {
    std::wstring line;
    for (const Field& field : m_fields)
        if (!field.options.empty()) line += field.options[field.current];
    return line;
}

platform::SIZE ScriptEditElement::preferredSize(platform::HDC dc, int, int) {
    const cegui::Font font(fontOf(m_font));
    const cegui::SelectedObject selected(dc, font);
    platform::TEXTMETRICW metrics{};
    platform::GetTextMetricsW(dc, &metrics);
    int width = 0;
    // Sums the widest texts, the same widths draw uses for its cells, so the size does not depend
    // on the values shown.
    for (const Field& field : m_fields) width += widestOption(dc, field);
    return {width, metrics.tmHeight};
}

void ScriptEditElement::draw(platform::HDC dc, const platform::RECT& rect) {
    const cegui::Font font(fontOf(m_font));
    const cegui::SelectedObject selected(dc, font);
    platform::TEXTMETRICW metrics{};
    platform::GetTextMetricsW(dc, &metrics);
    const cegui::TextAlign align(dc, platform::TA_TOP | platform::TA_CENTER);
    const cegui::TextColor textColour(dc, foreColor());
    const cegui::BkColor bkColour(dc, backColor());
    platform::LONG x = rect.left;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields[i];
        const int width = widestOption(dc, field);
        // A field without visible text takes no room, which matches the 0 it adds in
        // preferredSize.
        if (field.options.empty() || width == 0) continue;
        // The cell spans the widest option, so a shorter text is centred in it and the back colour
        // fills the rest.
        const platform::RECT cell{x, rect.top, x + width, rect.top + metrics.tmHeight};
        const bool selectedField = static_cast<int>(i) == m_selection;
        const platform::COLORREF back = selectedField ? m_selectionColors.back(foreColor()) : backColor();
        platform::SetTextColor(dc, selectedField ? m_selectionColors.text(backColor()) : foreColor());
        platform::SetBkColor(dc, back);
        const std::wstring& shown = field.options[field.current];
        // A blank option among visible ones keeps its cell, which is filled so that the selection
        // can still be seen on it.
        if (shown.empty())
            cegui::fillSolidRect(dc, cell, back);
        else
            cegui::extTextOut(dc, shown, platform::POINT{x + width / 2, rect.top}, cell,
                              platform::ETO_OPAQUE | platform::ETO_CLIPPED);
        x += width;
    }
}

}  // namespace Ui
