// Checks a picture of the window (a screenshot of it under Xvfb, or the viewer's 4:3 PNG)
// against a raw frame dump. At each of the 320 source columns' centres, inside the picture's
// place in the window as the front-end computes it, every row of the picture must have the
// colour of the source line under its centre: at the gap's brightness in a scanline gap with
// --crt, and with --state-line TEXT under the band of that text as the window lays it over the
// top rows. Rows whose centre falls exactly on a line boundary are left out: a GPU's sampling
// may take either line there. With --panel-scale N the inspector's panel, scaled N, takes the
// window's right edge and the picture is fitted to the rest.
//
//   window_shot_check SHOT.png FRAME.vga [--no-aspect] [--integer] [--crt]
//                     [--state-line TEXT] [--panel-scale N] [--diff OUT.png]
//
// Exit code 0 when every pixel checked matches, 1 when some do not (the picture sampled at the
// pixel centres goes to --diff), 2 when a file cannot be read.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/inspector/inspector_panel.h"
#include "host/outputs/png_writer.h"
#include "host/picture/picture_geometry.h"
#include "host/picture/scanlines.h"
#include "host/window/state_line.h"
#include "platform/video.h"
#include "tests/support/screenshot_files.h"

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
    std::fprintf(stderr,
                 "usage: %s SHOT.png FRAME.vga [--no-aspect] [--integer] [--crt] "
                 "[--state-line TEXT] [--diff OUT]\n",
                 argv[0]);
    return 2;
  }
  bool aspect = true, integer = false, crt = false, state_line = false;
  std::string diff_path, state_text;
  int panel_width = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-aspect") == 0) aspect = false;
    if (std::strcmp(argv[i], "--integer") == 0) integer = true;
    if (std::strcmp(argv[i], "--crt") == 0) crt = true;
    if (std::strcmp(argv[i], "--state-line") == 0 && i + 1 < argc) {
      state_line = true;
      state_text = argv[++i];
    }
    if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) diff_path = argv[++i];
    if (std::strcmp(argv[i], "--panel-scale") == 0 && i + 1 < argc) {
      panel_width = host::kPanelWidth * std::atoi(argv[++i]);
    }
  }
  Picture shot;
  if (!ReadPng(argv[1], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<char> dump;
  if (!testing_support::ReadFrameDump(argv[2], dump)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(dump[at]); };
  // The frame's colour at (x, y) as a 0xFFRRGGBB word.
  auto colour = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t dac = 65'536 + std::size_t{byte(std::size_t{y} * 320 + x)} * 3;
    return 0xFF000000u | std::uint32_t{platform::WidenDacComponent(byte(dac))} << 16 |
           std::uint32_t{platform::WidenDacComponent(byte(dac + 1))} << 8 |
           platform::WidenDacComponent(byte(dac + 2));
  };

  const host::PictureRect place = host::FitPicture(static_cast<int>(shot.width) - panel_width,
                                                   static_cast<int>(shot.height), aspect, integer);
  const auto height = static_cast<std::uint32_t>(place.height);
  const std::vector<std::uint8_t> gap =
      crt ? host::ScanlineGapRows(place.height) : std::vector<std::uint8_t>(height, 0);
  std::uint32_t band_rows = 0;
  std::vector<std::uint32_t> band;
  if (state_line) {
    const int scale = host::StateLineScale(place.width, place.height);
    // A line of the band for each line of the text: the part of the show has one of its own.
    const int band_height = host::StateLinesHeight(state_text, scale);
    band_rows = std::min(height, static_cast<std::uint32_t>(band_height));
    band.resize(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(band_height));
    host::RenderStateLine(state_text, scale, place.width, band.data(),
                          static_cast<std::size_t>(place.width));
  }

  std::vector<std::uint8_t> sampled(320 * 200 * 3);
  std::uint32_t mismatches = 0, checked = 0, gap_rows = 0;
  for (std::uint32_t row = 0; row < height; ++row) {
    // The source line under the row's centre; none when the centre is on a boundary.
    const std::uint64_t centre = (2 * std::uint64_t{row} + 1) * 200;
    if (centre % (2 * std::uint64_t{height}) == 0) continue;
    const auto y = static_cast<std::uint32_t>(centre / (2 * std::uint64_t{height}));
    const bool in_gap = gap[row] != 0;
    gap_rows += in_gap ? 1 : 0;
    const auto wy = static_cast<std::uint32_t>(place.y) + row;
    const bool centre_row = wy == static_cast<std::uint32_t>(place.y) + (2 * y + 1) * height / 400;
    for (std::uint32_t x = 0; x < 320; ++x) {
      // The centre of source column x in window pixels.
      const std::uint32_t column = (2 * x + 1) * static_cast<std::uint32_t>(place.width) / 640;
      const auto wx = static_cast<std::uint32_t>(place.x) + column;
      const std::uint8_t* got = shot.rgb.data() + (std::size_t{wy} * shot.width + wx) * 3;
      std::uint32_t want = colour(x, y);
      if (in_gap) want = host::DarkenForGap(want);
      if (row < band_rows) {
        host::BlendOver(&band[std::size_t{row} * static_cast<std::size_t>(place.width) + column],
                        &want, 1);
      }
      if (centre_row) std::memcpy(sampled.data() + (std::size_t{y} * 320 + x) * 3, got, 3);
      ++checked;
      const std::array<std::uint8_t, 3> expected = {static_cast<std::uint8_t>(want >> 16),
                                                    static_cast<std::uint8_t>(want >> 8),
                                                    static_cast<std::uint8_t>(want)};
      if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) {
        if (mismatches < 5) {
          std::fprintf(stderr,
                       "pixel (%u, %u) at window (%u, %u)%s%s: %02x%02x%02x, expected "
                       "%02x%02x%02x\n",
                       x, y, wx, wy, in_gap ? " in a gap" : "",
                       row < band_rows ? " under the state line" : "", got[0], got[1], got[2],
                       expected[0], expected[1], expected[2]);
        }
        ++mismatches;
      }
    }
  }
  if (mismatches == 0) {
    std::printf(
        "%s: all %u pixels checked match, %u of %u rows in gaps, %u under the state line"
        " (picture at %d,%d size %dx%d in %ux%u)\n",
        argv[1], checked, gap_rows, height, band_rows, place.x, place.y, place.width, place.height,
        shot.width, shot.height);
    return 0;
  }
  std::fprintf(stderr, "%s: %u of %u pixels checked differ (picture at %d,%d size %dx%d)\n",
               argv[1], mismatches, checked, place.x, place.y, place.width, place.height);
  if (!diff_path.empty()) host::WritePng(diff_path, sampled, 320, 200);
  return 1;
}
