// The state line's band as the window keeps it: rendered again exactly when what it shows
// would differ, and laid over the picture's rows only.
#include "host/window/state_line_band.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/window/state_line.h"

namespace host {
namespace {

std::vector<std::uint32_t> Rendered(const std::string& text, int scale, int width) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(StateLineHeight(scale)));
  RenderStateLine(text, scale, width, pixels.data(), static_cast<std::size_t>(width));
  return pixels;
}

std::vector<std::uint32_t> BandPixels(const StateLineBand& band, int scale) {
  const std::size_t count =
      static_cast<std::size_t>(band.width()) * static_cast<std::size_t>(StateLineHeight(scale));
  return {band.pixels(), band.pixels() + count};
}

// A resize that keeps the width and the scale, or only moves the picture, keeps the band; a
// stale band after a change of scale would show glyphs of the wrong size or past the picture.
TEST(WindowStateLineBand, RendersAnewOnlyWhenTheTextTheWidthOrTheScaleChanges) {
  struct Step {
    std::string text;
    PictureRect place;
    bool anew;
    int scale;
  };
  const Step steps[] = {
      {"bannershow  frame 7", {0, 0, 960, 800}, true, 2},
      {"bannershow  frame 7", {0, 0, 960, 800}, false, 2},
      {"bannershow  frame 7", {40, 60, 960, 800}, false, 2},  // moved, as in a letterbox
      {"bannershow  frame 7", {0, 0, 960, 700}, false, 2},    // shorter, the same scale
      {"bannershow  frame 7", {0, 0, 960, 300}, true, 1},     // shorter, a smaller scale
      {"bannershow  frame 7", {0, 0, 1000, 300}, true, 1},    // wider, the same scale
      {"bannershow  frame 8", {0, 0, 1000, 300}, true, 1},
      {"", {0, 0, 1000, 300}, true, 1},
  };
  StateLineBand band;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message()
                 << '"' << step.text << "\" at " << step.place.x << ", " << step.place.y << ", "
                 << step.place.width << " x " << step.place.height);
    EXPECT_EQ(band.Prepare(step.text, step.place), step.anew);
    ASSERT_EQ(band.width(), step.place.width);
    EXPECT_EQ(BandPixels(band, step.scale), Rendered(step.text, step.scale, step.place.width));
  }
}

// Over a picture shorter than the band only the picture's rows are blended; around the picture
// (a letterbox, a pillarbox, the rows under the band) nothing is touched.
TEST(WindowStateLineBand, BlendsOnlyItsRowsOverThePicture) {
  constexpr int kWidth = 44;
  constexpr int kHeight = 32;
  constexpr std::uint32_t kUnder = 0xFF808040u;
  const PictureRect places[] = {
      {5, 3, 30, 6},   // 6 rows of the band's 10
      {2, 4, 40, 20},  // the whole band, and rows of picture under it
  };
  for (const PictureRect& place : places) {
    SCOPED_TRACE(::testing::Message()
                 << place.x << ", " << place.y << ", " << place.width << " x " << place.height);
    StateLineBand band;
    band.Prepare("Ag", place);
    const int rows = std::min(StateLineHeight(1), place.height);
    EXPECT_EQ(band.RowsOver(place), rows);
    const std::vector<std::uint32_t> rendered = Rendered("Ag", 1, place.width);
    std::vector<std::uint32_t> pixels(kWidth * kHeight, kUnder);
    band.BlendInto(pixels.data(), kWidth, place);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint32_t want = kUnder;
        const int band_x = x - place.x;
        const int band_y = y - place.y;
        if (band_x >= 0 && band_x < place.width && band_y >= 0 && band_y < rows) {
          BlendOver(&rendered[static_cast<std::size_t>(band_y * place.width + band_x)], &want, 1);
        }
        const std::uint32_t got = pixels[static_cast<std::size_t>(y * kWidth + x)];
        if (got != want && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace host
