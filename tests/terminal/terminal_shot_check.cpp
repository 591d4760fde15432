// Checks a screenshot of a real terminal emulator's window that plays a run. The terminal's
// background is a colour no frame has, so the picture is found as the block of long runs of
// other colours; the status line's text makes only short runs. The picture must be 4:3, at
// least twice the frame's size, centred in whole cells in the rows above the status line (a
// screen that scrolled under an image puts it a row too high) and have the status line under
// it. With a frame, the picture is compared with that frame scaled to the picture's size, each
// pixel with the frame's pixel under its centre. A picture of text cells has fewer pixels than
// the window: --units-per-cell 1 2 (half blocks) scales the frame to that grid first, as the
// front-end does, so that what the cells cannot show is not counted against them.
//
//   terminal_shot_check SHOT.png BACKGROUND COLUMNS ROWS [FRAME.vga MAX_MEAN]
//                       [--min-exact PERCENT] [--units-per-cell ACROSS DOWN]
//                       [--crop OUT.png] [--reference OUT.png]
//   terminal_shot_check --background-share SHOT.png BACKGROUND X Y WIDTH HEIGHT MIN MAX
//
// BACKGROUND is RRGGBB; COLUMNS x ROWS the terminal's cells, which share the window with its
// border. The first form prints what it found and, last, "rect X Y WIDTH HEIGHT"; it fails when
// no picture is found, when its shape or place is wrong, when the mean difference of a channel
// is over MAX_MEAN (of 255), or when fewer than PERCENT % of its pixels have exactly one of the
// frame's colours (which a terminal shows only from 24-bit colour). --background-share prints
// how much of the rectangle shows the background, in per cent, and fails when that is not
// between MIN and MAX: over 1 where a picture should be is a picture missing, wholly or in
// part. Exit code 0 when it holds, 1 when not, 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/outputs/png_writer.h"
#include "tests/support/screenshot_files.h"
#include "tests/terminal/image_readers.h"

namespace {

using testing_support::ReadPng;
using testing_support::Shot;

int Channel(std::uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

// Anti-aliased glyph edges and a terminal's colour handling blend into the background, so
// "the background" is a neighbourhood of it.
bool IsBackground(std::uint32_t colour, std::uint32_t background) {
  for (const int shift : {16, 8, 0}) {
    if (std::abs(Channel(colour, shift) - Channel(background, shift)) > 40) return false;
  }
  return true;
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The longest run of non-background pixels in each row, and the block of consecutive rows
// whose runs are nearly the longest of all, start where the block's first row starts.
bool FindPicture(const Shot& shot, std::uint32_t background, Rect& found) {
  std::vector<int> start(static_cast<std::size_t>(shot.height)), length(start.size());
  int longest = 0;
  for (int y = 0; y < shot.height; ++y) {
    int run_start = 0, run = 0;
    for (int x = 0; x <= shot.width; ++x) {
      if (x < shot.width && !IsBackground(shot.At(x, y), background)) {
        if (run == 0) run_start = x;
        ++run;
        continue;
      }
      if (run > length[static_cast<std::size_t>(y)]) {
        length[static_cast<std::size_t>(y)] = run;
        start[static_cast<std::size_t>(y)] = run_start;
      }
      run = 0;
    }
    longest = std::max(longest, length[static_cast<std::size_t>(y)]);
  }
  if (longest < 320) return false;
  Rect best;
  for (int y = 0; y < shot.height;) {
    const auto row = static_cast<std::size_t>(y);
    if (10 * length[row] < 9 * longest) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < shot.height && 10 * length[static_cast<std::size_t>(y)] >= 9 * longest &&
           std::abs(start[static_cast<std::size_t>(y)] - start[row]) <= 2) {
      ++y;
    }
    if (y - top > best.height) best = {start[row], top, length[row], y - top};
  }
  found = best;
  return best.height > 0;
}

void WriteRgbPng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                 int height) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t c : pixels) {
    rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
  }
  host::WritePng(path, rgb, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

double BackgroundShare(const Shot& shot, std::uint32_t background, const Rect& rect) {
  std::uint64_t count = 0, total = 0;
  for (int y = std::max(0, rect.y); y < std::min(shot.height, rect.y + rect.height); ++y) {
    for (int x = std::max(0, rect.x); x < std::min(shot.width, rect.x + rect.width); ++x) {
      ++total;
      count += IsBackground(shot.At(x, y), background) ? 1u : 0u;
    }
  }
  return total == 0 ? 1.0 : static_cast<double>(count) / static_cast<double>(total);
}

int ShareOnly(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr,
                 "usage: %s --background-share SHOT.png BACKGROUND X Y WIDTH HEIGHT MIN MAX\n",
                 argv[0]);
    return 2;
  }
  Shot shot;
  if (!ReadPng(argv[2], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  const auto background = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 16));
  const Rect rect{std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
  const double percent = 100 * BackgroundShare(shot, background, rect);
  std::printf("%s: the background covers %.2f %% of %dx%d at %d,%d\n", argv[2], percent, rect.width,
              rect.height, rect.x, rect.y);
  return percent >= std::atof(argv[8]) && percent <= std::atof(argv[9]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // What it found and what is wrong with it, in the order they happen, in one log.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 2 && std::strcmp(argv[1], "--background-share") == 0) return ShareOnly(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s SHOT.png BACKGROUND COLUMNS ROWS [FRAME.vga MAX_MEAN] "
                 "[--min-exact PERCENT] [--crop OUT.png] [--reference OUT.png]\n",
                 argv[0]);
    return 2;
  }
  Shot shot;
  if (!ReadPng(argv[1], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const auto background = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16));
  const int columns = std::atoi(argv[3]);
  const int rows = std::atoi(argv[4]);
  std::string frame_path, crop_path, reference_path;
  double max_mean = 0, min_exact = -1;
  int units_across = 0, units_down = 0;
  int at = 5;
  if (argc >= 7 && argv[5][0] != '-') {
    frame_path = argv[5];
    max_mean = std::atof(argv[6]);
    at = 7;
  }
  for (; at + 1 < argc; at += 2) {
    if (std::strcmp(argv[at], "--min-exact") == 0) min_exact = std::atof(argv[at + 1]);
    if (std::strcmp(argv[at], "--units-per-cell") == 0 && at + 2 < argc) {
      units_across = std::atoi(argv[at + 1]);
      units_down = std::atoi(argv[++at + 1]);
    }
    if (std::strcmp(argv[at], "--crop") == 0) crop_path = argv[at + 1];
    if (std::strcmp(argv[at], "--reference") == 0) reference_path = argv[at + 1];
  }
  if (columns < 1 || rows < 4) {
    std::fprintf(stderr, "a terminal of %d x %d cells has no status line\n", columns, rows);
    return 2;
  }

  Rect picture;
  if (!FindPicture(shot, background, picture)) {
    std::fprintf(stderr, "%s: no picture (the background shows wherever a picture could be)\n",
                 argv[1]);
    return 1;
  }
  // A cell's size: the cells fill the window but for a border, which is far narrower than a
  // row of cells.
  const int cell_width = shot.width / columns;
  const int cell_height = shot.height / rows;
  // A window a pixel wider than its border and cells has the odd pixel on the right.
  const int border_x = (shot.width - columns * cell_width) / 2;
  const int border_y = (shot.height - rows * cell_height) / 2;
  std::printf("%s: picture at %d,%d size %dx%d in %dx%d (cells of %dx%d)\n", argv[1], picture.x,
              picture.y, picture.width, picture.height, shot.width, shot.height, cell_width,
              cell_height);
  bool ok = true;
  if (std::abs(3.0 * picture.width / (4.0 * picture.height) - 1.0) > 0.02) {
    std::fprintf(stderr, "the picture is %dx%d, not 4:3\n", picture.width, picture.height);
    ok = false;
  }
  if (picture.width < 640 || picture.height < 400) {
    std::fprintf(stderr, "the picture is %dx%d, smaller than twice the frame\n", picture.width,
                 picture.height);
    ok = false;
  }
  // Centred in whole cells: the free cells left and right of it, and above and below it in the
  // rows above the status line, differ by one at most. A picture smaller than its cells leaves
  // part of its last cell free, which is not a cell. A screen scrolled by a row under an image
  // moves it a row up: two rows from what it had.
  auto cells = [](int pixels, int cell) { return std::floor(double(pixels) / cell); };
  const double left = cells(picture.x - border_x, cell_width);
  const double right =
      cells(border_x + columns * cell_width - picture.x - picture.width, cell_width);
  const double above = cells(picture.y - border_y, cell_height);
  const double below =
      cells(border_y + (rows - 1) * cell_height - picture.y - picture.height, cell_height);
  if (std::abs(left - right) > 1 || std::abs(above - below) > 1 || std::min(above, below) < 0) {
    std::fprintf(stderr,
                 "the picture is not centred above the status line: %.0f cells free left of "
                 "it, %.0f right, %.0f rows above, %.0f below\n",
                 left, right, above, below);
    ok = false;
  }
  const Rect status{picture.x, picture.y + picture.height, picture.width, cell_height * 3 / 2};
  if (BackgroundShare(shot, background, status) > 0.995) {
    std::fprintf(stderr, "no status line under the picture\n");
    ok = false;
  }

  std::vector<std::uint32_t> crop, reference;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) crop.push_back(shot.At(picture.x + x, picture.y + y));
  }
  if (!crop_path.empty()) WriteRgbPng(crop_path, crop, picture.width, picture.height);
  if (!frame_path.empty()) {
    const std::vector<std::uint8_t> dump = terminal_test::ReadDump(frame_path);
    if (dump.empty()) {
      std::fprintf(stderr, "cannot read %s\n", frame_path.c_str());
      return 2;
    }
    std::set<std::uint32_t> palette;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x)
        palette.insert(terminal_test::DumpPixelUnder(dump, x, y, 320, 200));
    }
    // The grid the frame was scaled to: the picture's pixels, or its cells' units.
    int grid_width = picture.width, grid_height = picture.height;
    if (units_across > 0 && units_down > 0) {
      grid_width = std::max(
          1, static_cast<int>(std::lround(double(picture.width) * units_across / cell_width)));
      grid_height = std::max(
          1, static_cast<int>(std::lround(double(picture.height) * units_down / cell_height)));
    }
    std::uint64_t sum[3] = {0, 0, 0}, exact = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t want = terminal_test::DumpPixelUnder(
            dump, x * grid_width / picture.width, y * grid_height / picture.height, grid_width,
            grid_height);
        const std::uint32_t got = crop[static_cast<std::size_t>(y * picture.width + x)];
        reference.push_back(want);
        for (int c = 0; c < 3; ++c) {
          sum[c] += static_cast<std::uint64_t>(
              std::abs(Channel(got, 16 - 8 * c) - Channel(want, 16 - 8 * c)));
        }
        exact += palette.count(got);
      }
    }
    const double pixels = static_cast<double>(crop.size());
    const double mean[3] = {static_cast<double>(sum[0]) / pixels,
                            static_cast<double>(sum[1]) / pixels,
                            static_cast<double>(sum[2]) / pixels};
    const double exact_percent = 100.0 * static_cast<double>(exact) / pixels;
    std::printf(
        "mean difference %.2f %.2f %.2f of 255 (red, green, blue); %.1f %% of the "
        "pixels have one of the frame's colours\n",
        mean[0], mean[1], mean[2], exact_percent);
    if (std::max({mean[0], mean[1], mean[2]}) > max_mean) {
      std::fprintf(stderr, "the picture differs from %s by more than %g a channel on average\n",
                   frame_path.c_str(), max_mean);
      ok = false;
    }
    if (exact_percent < min_exact) {
      std::fprintf(stderr,
                   "only %.1f %% of the pixels have one of the frame's colours, not %g %%\n",
                   exact_percent, min_exact);
      ok = false;
    }
    if (!reference_path.empty()) {
      WriteRgbPng(reference_path, reference, picture.width, picture.height);
    }
  }
  std::printf("rect %d %d %d %d\n", picture.x, picture.y, picture.width, picture.height);
  return ok ? 0 : 1;
}
