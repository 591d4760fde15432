/*
 * Sizes the window and places the picture inside an output, in integer arithmetic. DefaultScale
 * tries window sizes from the largest scale down. FitPicture tries whole-number factors when
 * asked, then fills the output's width or height and centres the rest.
 */
#include "host/picture/picture_geometry.h"

#include <algorithm>

namespace host {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kMaxDefaultScale = 4;

int ShownHeight(bool aspect_correct) {
  return aspect_correct ? 240 : kHeight;
}

// The nearest whole number to 1.2 n, the height of a pixel n wide.
int AspectHeightFactor(int n) {
  // Adding 5 before dividing rounds to nearest: n = 3 gives 41 / 10 = 4, n = 4 gives 53 / 10 = 5.
  return (12 * n + 5) / 10;
}

PictureRect Centred(int output_width, int output_height, int width, int height) {
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

}  // namespace

PictureSize WindowSizeForScale(int scale, bool aspect_correct) {
  return {kWidth * scale, ShownHeight(aspect_correct) * scale};
}

int DefaultScale(int usable_width, int usable_height, bool aspect_correct) {
  for (int scale = kMaxDefaultScale; scale > 1; --scale) {
    const PictureSize size = WindowSizeForScale(scale, aspect_correct);
    if (size.width <= usable_width && size.height <= usable_height) return scale;
  }
  return 1;
}

PictureRect FitPicture(int output_width, int output_height, bool aspect_correct,
                       bool integer_scaling) {
  if (output_width <= 0 || output_height <= 0) return {};
  if (integer_scaling) {
    // The widest factor may be too tall, so n drops until the height fits. For 1920 x 1080 with
    // aspect correction, n = 6 and 5 need 1400 and 1200 rows; n = 4 gives 1280 x 1000.
    for (int n = output_width / kWidth; n >= 1; --n) {
      const int height = kHeight * (aspect_correct ? AspectHeightFactor(n) : n);
      if (height <= output_height) return Centred(output_width, output_height, kWidth * n, height);
    }
  }
  const int shown_height = ShownHeight(aspect_correct);
  // Compare the aspect ratios in integers: is the output wider than the picture?
  if (static_cast<long long>(output_width) * shown_height >=
      static_cast<long long>(output_height) * kWidth) {
    const int width = std::max(1, output_height * kWidth / shown_height);
    return Centred(output_width, output_height, width, output_height);
  }
  // An output one pixel wide would round to height 0 with either shape, hence the minimum of 1.
  const int height = std::max(1, output_width * shown_height / kWidth);
  return Centred(output_width, output_height, output_width, height);
}

}  // namespace host
