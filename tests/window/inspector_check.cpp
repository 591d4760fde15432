// Reads the inspector's panel back from a picture of the window (a screenshot under Xvfb) with
// the pointer over picture pixel (X, Y), against a raw frame dump of the frame shown:
// - the colour of the pixel under the cursor, and of the entry described, is the dump's DAC
//   entry for the dump's byte at (X, Y), as the window shows it;
// - that entry's swatch, and no other, is outlined as pointed at;
// - the panel's pixel section (coordinates, offset, index, colour; with --pinned the pinned
//   row too) is, pixel for pixel, the panel drawn from the dump with the pointer there.
// The window is laid out as the window lays it out, with the panel scaled SCALE at its right.
//
//   window_inspector_check SHOT.png FRAME.vga SCALE X Y [--pinned]
//   window_inspector_check --point WIDTH HEIGHT SCALE X Y
//
// The second form prints the window point at the centre of pixel (X, Y), for xdotool.
// Exit code 0 when the panel reads back right, 1 when it does not, 2 on bad arguments or files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/inspector/inspector.h"
#include "host/inspector/inspector_panel.h"
#include "host/window/inspector_view.h"
#include "platform/video.h"
#include "tests/support/screenshot_files.h"

namespace {

using testing_support::ReadPng;
using testing_support::Shot;

// The window point at the centre of pixel (x, y) of the picture at `place`.
host::PixelPoint WindowPoint(const host::PictureRect& place, int x, int y) {
  return {place.x + (2 * x + 1) * place.width / 640, place.y + (2 * y + 1) * place.height / 400};
}

int Number(const char* text) {
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--point") == 0) {
    const int scale = Number(argv[4]);
    const host::WindowLayout layout =
        host::LayOutWindow(Number(argv[2]), Number(argv[3]), scale, true, false);
    const host::PixelPoint at = WindowPoint(layout.picture, Number(argv[5]), Number(argv[6]));
    std::printf("%d %d\n", at.x, at.y);
    return 0;
  }
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s SHOT.png FRAME.vga SCALE X Y [--pinned]\n"
                 "       %s --point WIDTH HEIGHT SCALE X Y\n",
                 argv[0], argv[0]);
    return 2;
  }
  const bool pinned = argc > 6 && std::strcmp(argv[6], "--pinned") == 0;
  Shot shot;
  if (!ReadPng(argv[1], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<char> dump;
  if (!testing_support::ReadFrameDump(argv[2], dump)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  platform::VideoBytes video{};
  platform::Palette palette{};
  for (std::size_t i = 0; i < video.size(); ++i) video[i] = static_cast<std::uint8_t>(dump[i]);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(dump[65'536 + 3 * i]),
                  static_cast<std::uint8_t>(dump[65'536 + 3 * i + 1]),
                  static_cast<std::uint8_t>(dump[65'536 + 3 * i + 2])};
  }
  const int scale = Number(argv[3]);
  const int x = Number(argv[4]);
  const int y = Number(argv[5]);
  const host::WindowLayout layout = host::LayOutWindow(shot.width, shot.height, scale, true, false);
  auto panel_at = [&](int px, int py) {
    return shot.At(layout.panel.x + px * scale, layout.panel.y + py * scale);
  };

  int failures = 0;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", argv[1], what.c_str());
      ++failures;
    }
  };
  // The dump's own byte and colour there, without the inspector's code.
  const std::uint8_t index = video[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)];
  const platform::DacEntry entry = palette[index];
  const std::uint32_t colour = std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
                               std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
                               platform::WidenDacComponent(entry.blue);
  char words[96];
  auto centre = [&](const host::PanelRect& rect) {
    return panel_at(rect.x + rect.width / 2, rect.y + rect.height / 2);
  };
  std::snprintf(words, sizeof words, "the cursor's swatch shows %06X, not entry %u's %06X",
                static_cast<unsigned>(centre(host::CursorSwatchRect())), unsigned{index},
                static_cast<unsigned>(colour));
  expect(centre(host::CursorSwatchRect()) == colour, words);
  expect(centre(host::EntrySwatchRect()) == colour, "the entry described is not the pixel's");
  for (int i = 0; i < 256; ++i) {
    const host::PanelRect cell = host::SwatchRect(static_cast<std::uint8_t>(i));
    const bool pointed =
        panel_at(cell.x, cell.y) == host::kCursorOutline &&
        panel_at(cell.x + cell.width - 1, cell.y + cell.height - 1) == host::kCursorOutline;
    if (pointed != (i == index)) {
      std::snprintf(words, sizeof words, "swatch %d is %soutlined as pointed at (the byte is %u)",
                    i, pointed ? "" : "not ", unsigned{index});
      expect(false, words);
    }
  }

  // The pixel section as the panel draws it from the dump with the pointer at (x, y).
  host::Inspector inspector;
  inspector.ShowFrame(
      {0, 0, platform::VideoMode::kGraphics320x200, video, palette, 0, true, nullptr});
  inspector.PointAtPixel(host::PixelPoint{x, y});
  if (pinned) inspector.ClickPixel({x, y});
  std::vector<std::uint32_t> panel(std::size_t{host::kPanelWidth} * host::kPanelHeight);
  host::DrawInspectorPanel(inspector, panel.data(), host::kPanelWidth,
                           host::PixelOrder::kArgbWords);
  const int top = host::CursorSwatchRect().y - 12;
  const host::PanelRect section{0, top, host::kPanelWidth, host::PinnedSwatchRect().y + 40 - top};
  int differing = 0;
  for (int py = section.y; py < section.y + section.height; ++py) {
    for (int px = 0; px < host::kPanelWidth; ++px) {
      const std::uint32_t want =
          panel[static_cast<std::size_t>(py) * host::kPanelWidth + static_cast<std::size_t>(px)] &
          0xFFFFFFu;
      if (panel_at(px, py) != want && differing++ < 3) {
        std::fprintf(stderr, "%s: panel pixel (%d, %d) is %06X, drawn from the dump %06X\n",
                     argv[1], px, py, static_cast<unsigned>(panel_at(px, py)),
                     static_cast<unsigned>(want));
      }
    }
  }
  expect(differing == 0, std::to_string(differing) + " pixels of the pixel readout differ");
  if (failures != 0) return 1;
  std::printf("%s: pixel (%d, %d), byte %u, colour %06X read back from the panel\n", argv[1], x, y,
              unsigned{index}, static_cast<unsigned>(colour));
  return 0;
}
