#pragma once
// An off-screen device context with a bitmap (or another object) selected,
// compatible with a reference context. Bitmaps made here have an even width:
// an odd width is rounded up by one pixel.

#include "cegui/SelectedObject.h"
#include "platform/GdiTypes.h"

namespace cegui {

class MemoryDc {
public:
    // The object is deleted at the end unless keep is set.
    MemoryDc(platform::HDC reference, platform::HGDIOBJ object, bool keep);
    MemoryDc(platform::HDC reference, int width, int height);
    // The context only, with nothing selected yet.
    explicit MemoryDc(platform::HDC reference);
    ~MemoryDc();
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    // A new compatible bitmap becomes the context's object (the one owned
    // before is deselected and deleted first).
    void createBitmap(platform::HDC reference, int width, int height);

    platform::HDC dc() const { return m_dc; }
    operator platform::HDC() const { return m_dc; }
    platform::HGDIOBJ object() const { return m_object; }

private:
    platform::HDC m_dc;
    platform::HGDIOBJ m_object = nullptr;
    SelectedObject m_selection;
};

}  // namespace cegui
