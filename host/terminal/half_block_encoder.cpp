#include "host/terminal/half_block_encoder.h"

#include <charconv>
#include <vector>

namespace host {

namespace {

constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
constexpr std::uint32_t kRgb = 0xFFFFFF;
constexpr std::uint32_t kNoColour = ~std::uint32_t{0};

constexpr char kUpperHalf[] = "\xE2\x96\x80";  // U+2580
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xE2\x96\x88";  // U+2588

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The SGR parameters of a foreground (or, `background`, background) colour.
void AppendColour(std::string& out, HalfBlockColours colours, std::uint32_t colour,
                  bool background) {
  switch (colours) {
    case HalfBlockColours::kDirect:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, (colour >> 16) & 0xFF);
      out += ';';
      AppendNumber(out, (colour >> 8) & 0xFF);
      out += ';';
      AppendNumber(out, colour & 0xFF);
      return;
    case HalfBlockColours::kPalette256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, colour);
      return;
    case HalfBlockColours::kPalette16:
      // 30-37 and 40-47, and the bright ones 90-97 and 100-107: what a 16-colour terminal
      // knows.
      AppendNumber(out, (colour < 8 ? 30 + colour : 90 + colour - 8) + (background ? 10 : 0));
      return;
  }
}

// Sets the colours that differ from those in force; kNoColour leaves one as it is.
void SetSgr(std::string& out, HalfBlockColours colours, std::uint32_t fg, std::uint32_t bg,
                std::uint32_t& fg_now, std::uint32_t& bg_now) {
  const bool new_fg = fg != kNoColour && fg != fg_now;
  const bool new_bg = bg != kNoColour && bg != bg_now;
  if (!new_fg && !new_bg) return;
  out += "\x1b[";
  if (new_fg) {
    AppendColour(out, colours, fg, false);
    fg_now = fg;
  }
  if (new_bg) {
    if (new_fg) out += ';';
    AppendColour(out, colours, bg, true);
    bg_now = bg;
  }
  out += 'm';
}

struct PaletteColour {
  unsigned index;
  int red, green, blue;
};

// xterm's colour cube (16-231: six levels a channel) and grey ramp (232-255); the first 16 are
// left out, since terminals set them each their own way.
std::vector<PaletteColour> Palette256() {
  std::vector<PaletteColour> palette;
  constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  for (unsigned i = 0; i < 216; ++i) {
    palette.push_back({16 + i, kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]});
  }
  for (unsigned i = 0; i < 24; ++i) {
    const int grey = 8 + 10 * static_cast<int>(i);
    palette.push_back({232 + i, grey, grey, grey});
  }
  return palette;
}

// The 16 colours of the PC's text mode, as the Linux console shows them: SGR's order (red is 1,
// blue 4), not the adapter's.
std::vector<PaletteColour> Palette16() {
  return {{0, 0, 0, 0},        {1, 170, 0, 0},      {2, 0, 170, 0},     {3, 170, 85, 0},
          {4, 0, 0, 170},      {5, 170, 0, 170},    {6, 0, 170, 170},   {7, 170, 170, 170},
          {8, 85, 85, 85},     {9, 255, 85, 85},    {10, 85, 255, 85},  {11, 255, 255, 85},
          {12, 85, 85, 255},   {13, 255, 85, 255},  {14, 85, 255, 255}, {15, 255, 255, 255}};
}

unsigned Nearest(const std::vector<PaletteColour>& palette, std::uint32_t rgb) {
  const int red = static_cast<int>((rgb >> 16) & 0xFF);
  const int green = static_cast<int>((rgb >> 8) & 0xFF);
  const int blue = static_cast<int>(rgb & 0xFF);
  unsigned best = 0;
  int best_distance = -1;
  for (const PaletteColour& colour : palette) {
    // The eye tells greens apart best and blues least.
    const int dr = red - colour.red, dg = green - colour.green, db = blue - colour.blue;
    const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = colour.index;
    }
  }
  return best;
}

}  // namespace

HalfBlockEncoder::HalfBlockEncoder(HalfBlockColours colours) { SetColours(colours); }

void HalfBlockEncoder::SetColours(HalfBlockColours colours) {
  colours_ = colours;
  // A key no colour has: the top byte is never set in a colour looked up.
  cache_keys_.assign(kCacheSize, ~std::uint32_t{0});
  cache_values_.assign(kCacheSize, 0);
  shown_.assign(shown_.size(), kUnknown);
}

unsigned HalfBlockEncoder::PaletteIndex(std::uint32_t rgb) {
  rgb &= kRgb;
  const std::size_t slot = (rgb * 2654435761U >> 20) % kCacheSize;
  if (cache_keys_[slot] == rgb) return cache_values_[slot];
  static const std::vector<PaletteColour> palette256 = Palette256();
  static const std::vector<PaletteColour> palette16 = Palette16();
  const unsigned index =
      Nearest(colours_ == HalfBlockColours::kPalette16 ? palette16 : palette256, rgb);
  cache_keys_[slot] = rgb;
  cache_values_[slot] = static_cast<std::uint8_t>(index);
  return index;
}

void HalfBlockEncoder::Reset(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kUnknown);
}

void HalfBlockEncoder::Encode(const std::uint32_t* pixels, int height, int column, int row,
                              std::string& out) {
  // What this frame's escapes leave in force; unknown at its start, since anything may have
  // been written in between.
  std::uint32_t fg_now = kNoColour;
  std::uint32_t bg_now = kNoColour;
  const auto width = static_cast<std::size_t>(columns_);
  for (int cell_row = 0; cell_row < rows_; ++cell_row) {
    const int upper_row = 2 * cell_row;
    const auto upper_at = static_cast<std::size_t>(upper_row) * width;
    const std::uint32_t* upper = upper_row < height ? pixels + upper_at : nullptr;
    const std::uint32_t* lower = upper_row + 1 < height ? pixels + upper_at + width : nullptr;
    std::uint64_t* shown = shown_.data() + static_cast<std::size_t>(cell_row) * width;
    int cursor = -1;  // the column the cursor is at in this row, -1 when elsewhere
    for (int x = 0; x < columns_; ++x) {
      const std::uint32_t top = Shown(upper != nullptr ? upper[x] : 0);
      const std::uint32_t bottom = Shown(lower != nullptr ? lower[x] : 0);
      const std::uint64_t cell = std::uint64_t{top} << 32 | bottom;
      if (shown[x] == cell) continue;
      shown[x] = cell;
      ++cells_written_;
      if (cursor < 0) {
        out += "\x1b[";
        AppendNumber(out, static_cast<unsigned>(row + cell_row + 1));
        out += ';';
        AppendNumber(out, static_cast<unsigned>(column + x + 1));
        out += 'H';
      } else if (cursor < x) {
        out += "\x1b[";
        if (x - cursor > 1) AppendNumber(out, static_cast<unsigned>(x - cursor));
        out += 'C';
      }
      cursor = x + 1;
      if (top == bottom) {
        // One colour: a space in the background, or a full block in the foreground, whichever
        // is in force already.
        if (bg_now == top) {
          out += ' ';
        } else if (fg_now == top) {
          out += kFullBlock;
        } else {
          SetSgr(out, colours_, kNoColour, top, fg_now, bg_now);
          out += ' ';
        }
        continue;
      }
      // The upper half in the foreground, or the lower: whichever keeps more of the colours in
      // force (a 24-bit colour costs up to 19 bytes, the glyph 3).
      const int upper_keeps = (fg_now == top) + (bg_now == bottom);
      const int lower_keeps = (fg_now == bottom) + (bg_now == top);
      if (lower_keeps > upper_keeps) {
        SetSgr(out, colours_, bottom, top, fg_now, bg_now);
        out += kLowerHalf;
      } else {
        SetSgr(out, colours_, top, bottom, fg_now, bg_now);
        out += kUpperHalf;
      }
    }
  }
}

}  // namespace host
