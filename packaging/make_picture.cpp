// make_picture: one of a program's own PNG frames, the whole of it, at another size,
// nearest-neighbour: 640 x 480 shows the 320 x 200 picture at 4:3, as the monitors of the time
// showed mode 13h, with the hard pixels kept.
//
//   make_picture FRAME.png WIDTH HEIGHT OUT.png
#include <cstdio>
#include <string>

#include "rgb_png.h"

using packaging::Area;
using packaging::Image;
using packaging::ParseUnsigned;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_picture FRAME.png WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  png_uint_32 width = 0, height = 0;
  if (!ParseUnsigned(argv[2], width) || !ParseUnsigned(argv[3], height) || width == 0 ||
      height == 0 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "make_picture: WIDTH and HEIGHT must be whole numbers from 1 to 8192\n");
    return 2;
  }
  Image frame;
  std::string error;
  if (!packaging::ReadRgb(argv[1], frame, error)) {
    std::fprintf(stderr, "make_picture: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const Image picture =
      packaging::Scaled(frame, Area{0, 0, frame.width, frame.height}, width, height);
  if (!packaging::WriteRgb(argv[4], picture, error)) {
    std::fprintf(stderr, "make_picture: %s: %s\n", argv[4], error.c_str());
    return 1;
  }
  return 0;
}
