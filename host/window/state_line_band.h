// The state line's band as the window lays it over its picture: the text rendered
// (host/window/state_line.h) for the picture's width and scale, and kept until the text, the
// width or the scale changes, so that a line that stays up is not rendered again each frame.
// Both ways of drawing the window use it: blended into scaled pixels, or copied into a texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/picture_geometry.h"

namespace host {

class StateLineBand {
 public:
  // Makes the band `text`'s for a picture at `place` (at least 1 wide); true when it was
  // rendered anew, false when it already was that.
  bool Prepare(const std::string& text, const PictureRect& place);

  // The rows of the band prepared for `place` that lie over that picture: the band's height,
  // or the picture's where the picture is shorter.
  int RowsOver(const PictureRect& place) const;

  // The band's pixels, 0xAARRGGBB with alpha, width() words a row.
  const std::uint32_t* pixels() const { return band_.data(); }
  int width() const { return width_; }

  // Blends the band prepared for `place` over opaque pixels (row y at pixels + y * pitch) in
  // which the picture lies at `place`; the other pixels stay as they are.
  void BlendInto(std::uint32_t* pixels, std::size_t pitch, const PictureRect& place) const;

 private:
  std::vector<std::uint32_t> band_;
  std::string text_;
  int width_ = 0;
  int height_ = 0;
  int scale_ = 0;
};

}  // namespace host
