#pragma once
// Loading the program's own bitmaps and icons by id (the resource table made
// from assets/resources). The instance handle names whose resources are
// meant; the program has one, applicationInstance().

#include "platform/GdiTypes.h"

namespace platform {

HINSTANCE applicationInstance();

inline namespace gdi {

// A bitmap or picture resource as a new bitmap (the caller deletes it);
// null with ERROR_RESOURCE_NAME_NOT_FOUND when there is none of that id.
HBITMAP LoadBitmapW(HINSTANCE instance, int id);
// IMAGE_BITMAP gives an HBITMAP, IMAGE_ICON an HICON (freed with
// DestroyIcon). An icon comes at its own size whatever size is asked for.
void* LoadImageW(HINSTANCE instance, int id, UINT type, int width, int height, UINT flags);

}  // namespace gdi
}  // namespace platform
