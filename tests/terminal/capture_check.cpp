// Checks a terminal's picture, as tmux's capture-pane -e -p gives it (text with its colour
// escapes), against a raw frame dump: the half blocks are decoded back into pixels, two to a
// cell, and each pixel of the picture must have the colour of the frame's pixel under its
// centre. The picture's place is where the front-end puts it in a terminal of that size.
//
//   terminal_capture_check CAPTURE.txt FRAME.vga COLUMNS ROWS [--png OUT.png]
//
// --png writes the decoded screen, for a look. Exit code 0 when every pixel matches, 1 when
// some do not, 2 when a file cannot be read.
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/outputs/png_writer.h"
#include "host/terminal/picture_fit.h"
#include "platform/video.h"

namespace {

struct Cell {
  std::uint32_t upper = 0;
  std::uint32_t lower = 0;
};

// The SGR parameters of one escape: 0, 38;2;r;g;b, 48;2;r;g;b, 39, 49; others leave the colours.
void ApplySgr(const std::string& params, std::uint32_t& fg, std::uint32_t& bg) {
  std::vector<unsigned> numbers;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';'))
    numbers.push_back(part.empty() ? 0u : static_cast<unsigned>(std::stoul(part)));
  if (numbers.empty()) numbers.push_back(0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const unsigned n = numbers[i];
    if (n == 0) {
      fg = 0xC0C0C0;
      bg = 0;
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      const std::uint32_t colour = numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4];
      (n == 38 ? fg : bg) = colour;
      i += 4;
    } else if (n == 39) {
      fg = 0xC0C0C0;
    } else if (n == 49) {
      bg = 0;
    }
  }
}

std::vector<std::vector<Cell>> Decode(const std::string& capture, int columns, int rows) {
  std::vector<std::vector<Cell>> screen(static_cast<std::size_t>(rows),
                                        std::vector<Cell>(static_cast<std::size_t>(columns)));
  std::uint32_t fg = 0xC0C0C0, bg = 0;
  int row = 0, column = 0;
  for (std::size_t i = 0; i < capture.size() && row < rows;) {
    const auto byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && (std::isdigit(static_cast<unsigned char>(capture[end])) ||
                                      capture[end] == ';' || capture[end] == ':')) {
        ++end;
      }
      if (end < capture.size() && capture[end] == 'm')
        ApplySgr(capture.substr(i + 2, end - i - 2), fg, bg);
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    if (byte >= 0xF0)
      length = 4;
    else if (byte >= 0xE0)
      length = 3;
    else if (byte >= 0xC0)
      length = 2;
    const std::string glyph = capture.substr(i, length);
    i += length;
    if (column >= columns) continue;
    Cell& cell = screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column++)];
    if (glyph == "\xE2\x96\x80") {  // upper half block
      cell = {fg, bg};
    } else if (glyph == "\xE2\x96\x84") {  // lower half block
      cell = {bg, fg};
    } else if (glyph == "\xE2\x96\x88") {  // full block
      cell = {fg, fg};
    } else if (glyph == " ") {
      cell = {bg, bg};
    } else {
      cell = {0xFF00FF, 0xFF00FF};  // text: never part of the picture
    }
  }
  return screen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s CAPTURE.txt FRAME.vga COLUMNS ROWS [--png OUT.png]\n", argv[0]);
    return 2;
  }
  std::ifstream capture_file(argv[1], std::ios::binary);
  const std::string capture((std::istreambuf_iterator<char>(capture_file)), {});
  std::vector<char> dump(65'536 + 768);
  std::ifstream dump_file(argv[2], std::ios::binary);
  if (capture.empty() || !dump_file.read(dump.data(), static_cast<std::streamsize>(dump.size()))) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const int columns = std::atoi(argv[3]);
  const int rows = std::atoi(argv[4]);
  const std::vector<std::vector<Cell>> screen = Decode(capture, columns, rows);
  if (argc >= 7 && std::strcmp(argv[5], "--png") == 0) {
    std::vector<std::uint8_t> rgb;
    for (const auto& line : screen) {
      for (int half = 0; half < 2; ++half) {
        for (const Cell& cell : line) {
          const std::uint32_t c = half == 0 ? cell.upper : cell.lower;
          rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c >> 16),
                                 static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        }
      }
    }
    host::WritePng(argv[6], rgb, static_cast<std::uint32_t>(columns),
                   static_cast<std::uint32_t>(2 * rows));
  }
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(dump[at]); };
  const host::TerminalPlace place = host::FitInTerminal({columns, rows, 0, 0}, 1, 2, false);
  std::uint32_t mismatches = 0;
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) {
      const Cell& cell = screen[static_cast<std::size_t>(place.row + y / 2)]
                               [static_cast<std::size_t>(place.column + x)];
      const std::uint32_t got = y % 2 == 0 ? cell.upper : cell.lower;
      const auto sx = static_cast<std::size_t>((2 * x + 1) * 320 / (2 * place.width));
      const auto sy = static_cast<std::size_t>((2 * y + 1) * 200 / (2 * place.height));
      const std::size_t dac = 65'536 + std::size_t{byte(sy * 320 + sx)} * 3;
      const std::uint32_t want = std::uint32_t{platform::WidenDacComponent(byte(dac))} << 16 |
                                 std::uint32_t{platform::WidenDacComponent(byte(dac + 1))} << 8 |
                                 platform::WidenDacComponent(byte(dac + 2));
      if (got != want) {
        if (mismatches < 5) {
          std::fprintf(stderr, "pixel (%d, %d) of the picture: %06x, the frame has %06x\n", x, y,
                       got, want);
        }
        ++mismatches;
      }
    }
  }
  const int total = place.width * place.height;
  if (mismatches == 0) {
    std::printf("%s: all %d pixels match (picture at cell %d,%d, %dx%d pixels)\n", argv[1], total,
                place.column, place.row, place.width, place.height);
    return 0;
  }
  std::fprintf(stderr, "%s: %u of %d pixels differ (picture at cell %d,%d, %dx%d pixels)\n",
               argv[1], mismatches, total, place.column, place.row, place.width, place.height);
  return 1;
}
