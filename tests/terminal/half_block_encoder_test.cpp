#include "host/terminal/half_block_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

// A screen that understands what the encoder writes (cursor position and forward, 24-bit
// colours, the three glyphs) and refuses anything else, so that a stray byte shows.
class Screen {
 public:
  Screen(int columns, int rows)
      : columns_(columns), cells_(static_cast<std::size_t>(columns * rows), {0xBAD, 0xBAD}) {}

  void Apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (std::string_view("0123456789;").find(bytes[end]) != std::string_view::npos) ++end;
        Escape(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put(fg_, bg_);
        i += 3;
      } else if (bytes.compare(i, 3, "\xE2\x96\x84") == 0) {
        Put(bg_, fg_);
        i += 3;
      } else if (bytes.compare(i, 3, "\xE2\x96\x88") == 0) {
        Put(fg_, fg_);
        i += 3;
      } else {
        ASSERT_EQ(bytes[i], ' ') << "at byte " << i;
        Put(bg_, bg_);
        i += 1;
      }
    }
  }

  std::pair<std::uint32_t, std::uint32_t> At(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

 private:
  void Escape(const std::string& params, char final) {
    std::vector<unsigned> n;
    std::size_t at = 0;
    while (at <= params.size() && !params.empty()) {
      const std::size_t next = std::min(params.find(';', at), params.size());
      n.push_back(static_cast<unsigned>(std::stoul(params.substr(at, next - at))));
      at = next + 1;
    }
    if (final == 'H') {
      ASSERT_EQ(n.size(), 2u);
      row_ = static_cast<int>(n[0]) - 1;
      column_ = static_cast<int>(n[1]) - 1;
    } else if (final == 'C') {
      column_ += n.empty() ? 1 : static_cast<int>(n[0]);
    } else {
      ASSERT_EQ(final, 'm');
      for (std::size_t i = 0; i < n.size(); i += 5) {
        ASSERT_TRUE(n[i] == 38 || n[i] == 48);
        ASSERT_EQ(n[i + 1], 2u);
        (n[i] == 38 ? fg_ : bg_) = n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4];
      }
    }
  }
  void Put(std::uint32_t upper, std::uint32_t lower) {
    ASSERT_GE(column_, 0);
    ASSERT_LT(column_, columns_);
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {upper, lower};
    ++column_;
  }

  int columns_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells_;
  int column_ = 0, row_ = 0;
  std::uint32_t fg_ = 0xBAD, bg_ = 0xBAD;
};

constexpr int kColumns = 12;
constexpr int kRows = 4;  // 8 pixel rows, or 7 with the last lower halves black
constexpr int kAtColumn = 3, kAtRow = 2;

void ExpectShown(const Screen& screen, const std::vector<std::uint32_t>& pixels, int height) {
  for (int y = 0; y < 2 * kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const auto [upper, lower] = screen.At(kAtColumn + x, kAtRow + y / 2);
      const std::uint32_t want =
          y < height ? pixels[static_cast<std::size_t>(y * kColumns + x)] & 0xFFFFFF : 0;
      ASSERT_EQ(y % 2 == 0 ? upper : lower, want) << "pixel " << x << "," << y;
    }
  }
}

// Frames of a few colours, so that neighbours often share one, changing in part from frame to
// frame: each must leave the screen showing it exactly, with the top byte of each word ignored.
TEST(HalfBlockEncoder, EveryFrameLeavesTheScreenShowingIt) {
  for (const int height : {2 * kRows, 2 * kRows - 1}) {
    std::mt19937 random(7);
    Screen screen(kAtColumn + kColumns + 2, kAtRow + kRows + 1);
    HalfBlockEncoder encoder;
    encoder.Reset(kColumns, kRows);
    const std::uint32_t palette[] = {0xFF000000, 0x00FFFFFF, 0x12345678, 0xFF0000FF, 0x00808080};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kColumns * height));
    for (auto& p : pixels) p = palette[random() % 5];
    for (int frame = 0; frame < 40; ++frame) {
      std::string out;
      encoder.Encode(pixels.data(), height, kAtColumn, kAtRow, out);
      screen.Apply(out);
      ExpectShown(screen, pixels, height);
      // Some pixels change, at most a quarter of them.
      const int changes = static_cast<int>(random() % (pixels.size() / 4));
      for (int i = 0; i < changes; ++i) pixels[random() % pixels.size()] = palette[random() % 5];
    }
  }
}

TEST(HalfBlockEncoder, WritesOnlyTheChangedCellsInRuns) {
  HalfBlockEncoder encoder;
  encoder.Reset(kColumns, kRows);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kColumns * 2 * kRows), 0x102030);
  std::string out;
  encoder.Encode(pixels.data(), 2 * kRows, kAtColumn, kAtRow, out);
  // All one colour: one colour escape, and each row a single run of spaces.
  EXPECT_EQ(out, "\x1b[3;4H\x1b[48;2;16;32;48m" + std::string(kColumns, ' ') + "\x1b[4;4H" +
                     std::string(kColumns, ' ') + "\x1b[5;4H" + std::string(kColumns, ' ') +
                     "\x1b[6;4H" + std::string(kColumns, ' '));
  out.clear();
  encoder.Encode(pixels.data(), 2 * kRows, kAtColumn, kAtRow, out);
  EXPECT_EQ(out, "") << "an unchanged frame writes nothing";

  // Row 1 of cells: columns 2 and 3 change (one run), 4 stays, 6 changes (a skip forward),
  // drawn as a lower half so that the background in force stays.
  auto set = [&](int x, int y, std::uint32_t c) {
    pixels[static_cast<std::size_t>(y * kColumns + x)] = c;
  };
  set(2, 2, 0xFF0000);
  set(3, 2, 0xFF0000);
  set(6, 3, 0x0000FF);
  out.clear();
  encoder.Encode(pixels.data(), 2 * kRows, kAtColumn, kAtRow, out);
  EXPECT_EQ(out,
            "\x1b[4;6H\x1b[38;2;255;0;0;48;2;16;32;48m\xE2\x96\x80\xE2\x96\x80"
            "\x1b[2C\x1b[38;2;0;0;255m\xE2\x96\x84");
  EXPECT_EQ(encoder.cells_written(), 4u * kColumns + 3u);
}

TEST(HalfBlockEncoder, ResetWritesEverythingAgain) {
  HalfBlockEncoder encoder;
  encoder.Reset(kColumns, kRows);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kColumns * 2 * kRows), 0x445566);
  std::string first, again;
  encoder.Encode(pixels.data(), 2 * kRows, 0, 0, first);
  encoder.Reset(kColumns, kRows);
  encoder.Encode(pixels.data(), 2 * kRows, 0, 0, again);
  EXPECT_EQ(first, again);
}

// Without 24-bit colour each pixel gets the nearest palette entry: exact where the palette
// has the colour, the nearest where it has not, written as the terminal's palette codes.
TEST(HalfBlockEncoder, APaletteTerminalGetsTheNearestEntries) {
  struct Case {
    const char* what;
    HalfBlockColours colours;
    std::uint32_t upper, lower;
    const char* sgr;  // the one colour escape of a cell
  };
  const Case cases[] = {
      // The cube's (95, 135, 0) is entry 16 + 36 + 12 = 64; pure red is 196.
      {"256: exact", HalfBlockColours::kPalette256, 0x5F8700, 0xFF0000, "38;5;64;48;5;196"},
      // (100, 130, 3) is nearest that same cube colour; a mid grey nearest ramp entry 244 (128).
      {"256: nearest", HalfBlockColours::kPalette256, 0x648203, 0x7F7F7F, "38;5;64;48;5;244"},
      // The PC's brown (170, 85, 0) is SGR's yellow, 33; bright white 97, as background 107.
      {"16", HalfBlockColours::kPalette16, 0xAA5500, 0xF0F0F0, "33;107"},
  };
  for (const Case& c : cases) {
    HalfBlockEncoder encoder(c.colours);
    encoder.Reset(1, 1);
    const std::uint32_t pixels[] = {c.upper, c.lower};
    std::string out;
    encoder.Encode(pixels, 2, 0, 0, out);
    EXPECT_EQ(out, std::string("\x1b[1;1H\x1b[") + c.sgr + "m\xE2\x96\x80") << c.what;
    // Colours that fall on the same entries are the same cells: nothing to write.
    const std::uint32_t near[] = {c.upper ^ 0x010101, c.lower ^ 0x010000};
    out.clear();
    encoder.Encode(near, 2, 0, 0, out);
    EXPECT_EQ(out, "") << c.what;
  }
}

}  // namespace
}  // namespace host
