// make_icon: cuts a square out of one of a program's own PNG frames and writes it at each icon
// size, nearest-neighbour, so the icons keep the hard pixels of mode 13h.
//
//   make_icon FRAME.png X Y SIDE SIZE OUT.png [SIZE OUT.png]...
//
// A 128-pixel square gives exact doubles at 256 and every second or fourth pixel at 64 and 32.
#include <cstdio>
#include <string>

#include "rgb_png.h"

using packaging::Area;
using packaging::Image;
using packaging::ParseUnsigned;

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 5) % 2 != 0) {
    std::fprintf(stderr, "usage: make_icon FRAME.png X Y SIDE SIZE OUT.png [SIZE OUT.png]...\n");
    return 2;
  }
  png_uint_32 x0 = 0, y0 = 0, side = 0;
  if (!ParseUnsigned(argv[2], x0) || !ParseUnsigned(argv[3], y0) ||
      !ParseUnsigned(argv[4], side) || side == 0) {
    std::fprintf(stderr, "make_icon: X, Y and SIDE must be whole numbers, SIDE above 0\n");
    return 2;
  }
  Image frame;
  std::string error;
  if (!packaging::ReadRgb(argv[1], frame, error)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (x0 + side > frame.width || y0 + side > frame.height) {
    std::fprintf(stderr, "make_icon: the square %u,%u+%u lies outside the %u x %u frame\n", x0, y0,
                 side, frame.width, frame.height);
    return 2;
  }
  for (int i = 5; i < argc; i += 2) {
    png_uint_32 size = 0;
    if (!ParseUnsigned(argv[i], size) || size == 0) {
      std::fprintf(stderr, "make_icon: bad size '%s'\n", argv[i]);
      return 2;
    }
    const Image icon = packaging::Scaled(frame, Area{x0, y0, side, side}, size, size);
    if (!packaging::WriteRgb(argv[i + 1], icon, error)) {
      std::fprintf(stderr, "make_icon: %s: %s\n", argv[i + 1], error.c_str());
      return 1;
    }
  }
  return 0;
}
