#pragma once
// What text the drawing calls put where, for tests that check a drawing's
// words rather than its glyph pixels: while a capture lives, every
// ExtTextOutW with text and every DrawTextW that draws (not DT_CALCRECT) is
// written down with the context's font, colours and alignment at that
// moment. Coordinates are logical ones, as the caller gave them.

#include <mutex>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

namespace platform {

struct TextRecord {
    enum class Call { ExtTextOut, DrawText };
    Call call = Call::ExtTextOut;
    std::wstring text;
    std::wstring face;
    LONG height = 0;  // the font's lfHeight
    LONG weight = 0;
    POINT at{};        // ExtTextOut's point; DrawText's rectangle's top left
    RECT rect{};       // ExtTextOut's bounds (empty without), DrawText's rectangle
    UINT flags = 0;    // ExtTextOut's options or DrawText's format
    UINT align = 0;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
};

class TextCapture {
public:
    TextCapture();
    ~TextCapture();
    TextCapture(const TextCapture&) = delete;
    TextCapture& operator=(const TextCapture&) = delete;

    std::vector<TextRecord> records() const;
    // The texts alone, in drawing order.
    std::vector<std::wstring> texts() const;
    void clear();

    // Used by the drawing calls: writes the record into every live capture.
    static void note(const TextRecord& record);
    static bool active();
    // Every text drawn also goes to the debug output as "Drawn text: ..."
    // (for end-to-end tests, which see the program only from outside).
    static void setTrace(bool on);
    // Whether drawn texts are printed (--trace-text); the views shown are then too.
    static bool tracing();

private:
    mutable std::mutex m_mutex;
    std::vector<TextRecord> m_records;
};

}  // namespace platform
