// How a test failure shows a colour register: (r, g, b), each 0-63, rather than GoogleTest's
// "3-byte object <06-00 00>".
#pragma once

#include <ostream>

#include "platform/video.h"

namespace platform {

inline void PrintTo(const DacEntry& entry, std::ostream* out) {
  *out << '(' << static_cast<int>(entry.red) << ", " << static_cast<int>(entry.green) << ", "
       << static_cast<int>(entry.blue) << ')';
}

}  // namespace platform
