// Checks a picture of the window (a screenshot of it under Xvfb, or the viewer's 4:3 PNG)
// against a raw frame dump: each of the 320 x 200 pixels is sampled at its centre, inside the
// picture's place in the window as the front-end computes it, and must have the frame's colour.
//
//   window_shot_check SHOT.png FRAME.vga [--no-aspect] [--integer] [--diff OUT.png]
//
// Exit code 0 when every pixel matches, 1 when some do not (a picture of what was sampled goes
// to --diff), 2 when a file cannot be read.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "host/window/picture_geometry.h"
#include "platform/video.h"

namespace {

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

bool ReadPng(const char* path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SHOT.png FRAME.vga [--no-aspect] [--integer] [--diff OUT]\n",
                 argv[0]);
    return 2;
  }
  bool aspect = true, integer = false;
  std::string diff_path;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-aspect") == 0) aspect = false;
    if (std::strcmp(argv[i], "--integer") == 0) integer = true;
    if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) diff_path = argv[++i];
  }
  Picture shot;
  if (!ReadPng(argv[1], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<char> dump(65'536 + 768);
  std::ifstream file(argv[2], std::ios::binary);
  if (!file.read(dump.data(), static_cast<std::streamsize>(dump.size()))) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(dump[at]); };

  const host::PictureRect place = host::FitPicture(static_cast<int>(shot.width),
                                                   static_cast<int>(shot.height), aspect, integer);
  std::vector<std::uint8_t> sampled(320 * 200 * 3);
  std::uint32_t mismatches = 0;
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      // The centre of source pixel (x, y) in window pixels.
      const auto wx = static_cast<std::uint32_t>(place.x) +
                      (2 * x + 1) * static_cast<std::uint32_t>(place.width) / 640;
      const auto wy = static_cast<std::uint32_t>(place.y) +
                      (2 * y + 1) * static_cast<std::uint32_t>(place.height) / 400;
      const std::uint8_t* got = shot.rgb.data() + (std::size_t{wy} * shot.width + wx) * 3;
      const std::uint8_t index = byte(std::size_t{y} * 320 + x);
      const std::size_t dac = 65'536 + std::size_t{index} * 3;
      const std::array<std::uint8_t, 3> want = {platform::WidenDacComponent(byte(dac)),
                                                platform::WidenDacComponent(byte(dac + 1)),
                                                platform::WidenDacComponent(byte(dac + 2))};
      std::memcpy(sampled.data() + (std::size_t{y} * 320 + x) * 3, got, 3);
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        if (mismatches < 5) {
          std::fprintf(stderr,
                       "pixel (%u, %u) at window (%u, %u): %02x%02x%02x, frame has %02x%02x%02x\n",
                       x, y, wx, wy, got[0], got[1], got[2], want[0], want[1], want[2]);
        }
        ++mismatches;
      }
    }
  }
  if (mismatches == 0) {
    std::printf("%s: all 64000 pixel centres match (picture at %d,%d size %dx%d in %ux%u)\n",
                argv[1], place.x, place.y, place.width, place.height, shot.width, shot.height);
    return 0;
  }
  std::fprintf(stderr, "%s: %u of 64000 pixel centres differ (picture at %d,%d size %dx%d)\n",
               argv[1], mismatches, place.x, place.y, place.width, place.height);
  if (!diff_path.empty()) host::WritePng(diff_path, sampled, 320, 200);
  return 1;
}
