#pragma once
// The program's own resources as the resource compiler leaves them
// (assets/resources/resources.txt and the PNG files it names).

#include <cstddef>

namespace platform::resources {

enum class Kind { Bitmap, Icon, Picture };

struct Entry {
    int id;
    Kind kind;
    int width;   // bitmaps and icons
    int height;
    const char* const* rows;  // bitmaps: '#' black, '.' white; icons: '#' ink, '.' clear, 'o' white
    const unsigned char* png;  // pictures
    std::size_t pngSize;
};

extern const Entry entries[];
extern const std::size_t entryCount;

}  // namespace platform::resources
