#include "host/terminal/half_block_encoder.h"

#include <charconv>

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

// ";2;R;G;B" after 38 or 48.
void AppendRgb(std::string& out, std::uint32_t colour) {
  out += ";2;";
  AppendNumber(out, (colour >> 16) & 0xFF);
  out += ';';
  AppendNumber(out, (colour >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, colour & 0xFF);
}

// Sets the colours that differ from those in force; kNoColour leaves one as it is.
void SetColours(std::string& out, std::uint32_t fg, std::uint32_t bg, std::uint32_t& fg_now,
                std::uint32_t& bg_now) {
  const bool new_fg = fg != kNoColour && fg != fg_now;
  const bool new_bg = bg != kNoColour && bg != bg_now;
  if (!new_fg && !new_bg) return;
  out += "\x1b[";
  if (new_fg) {
    out += "38";
    AppendRgb(out, fg);
    fg_now = fg;
  }
  if (new_bg) {
    if (new_fg) out += ';';
    out += "48";
    AppendRgb(out, bg);
    bg_now = bg;
  }
  out += 'm';
}

}  // namespace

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
      const std::uint32_t top = upper != nullptr ? upper[x] & kRgb : 0;
      const std::uint32_t bottom = lower != nullptr ? lower[x] & kRgb : 0;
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
          SetColours(out, kNoColour, top, fg_now, bg_now);
          out += ' ';
        }
        continue;
      }
      // The upper half in the foreground, or the lower: whichever keeps more of the colours in
      // force (a 24-bit colour costs up to 19 bytes, the glyph 3).
      const int upper_keeps = (fg_now == top) + (bg_now == bottom);
      const int lower_keeps = (fg_now == bottom) + (bg_now == top);
      if (lower_keeps > upper_keeps) {
        SetColours(out, bottom, top, fg_now, bg_now);
        out += kLowerHalf;
      } else {
        SetColours(out, top, bottom, fg_now, bg_now);
        out += kUpperHalf;
      }
    }
  }
}

}  // namespace host
