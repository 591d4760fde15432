/*
 * Keeps a rendered band between frames, so that an unchanged line costs just a blend. Prepare
 * comes first: the row count and the blend rely on the height and pixels it left.
 */
#include "host/window/state_line_band.h"

#include <algorithm>

#include "host/window/state_line.h"

namespace host {

bool StateLineBand::Prepare(const std::string& text, const PictureRect& place) {
  const int scale = StateLineScale(place.width, place.height);
  // The picture's height matters only through the scale. The initial width of 0 matches no valid
  // picture, so the first call renders.
  if (text_ == text && width_ == place.width && scale_ == scale) return false;
  height_ = StateLinesHeight(text, scale);
  band_.resize(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(height_));
  RenderStateLine(text, scale, place.width, band_.data(), static_cast<std::size_t>(place.width));
  text_ = text;
  width_ = place.width;
  scale_ = scale;
  return true;
}

int StateLineBand::RowsOver(const PictureRect& place) const {
  return std::min(height_, place.height);
}

void StateLineBand::BlendInto(std::uint32_t* pixels, std::size_t pitch,
                              const PictureRect& place) const {
  const int rows = RowsOver(place);
  const auto width = static_cast<std::size_t>(place.width);
  for (int y = 0; y < rows; ++y) {
    // Band rows are packed without gaps, so `place.width` must equal the width last prepared.
    BlendOver(
        band_.data() + static_cast<std::size_t>(y) * width,
        pixels + static_cast<std::size_t>(place.y + y) * pitch + static_cast<std::size_t>(place.x),
        width);
  }
}

}  // namespace host
