// Where the 320 x 200 picture goes in the window. On the monitors of the time mode 13h filled
// a 4:3 screen, so each pixel was 1.2 times as tall as wide; with aspect correction the picture
// is 320 x 240 in shape. The rest of the window is black (letterbox or pillarbox).
#pragma once

namespace host {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The window's starting size at `scale`: 320 x 240 or, with square pixels, 320 x 200 times it.
PictureSize WindowSizeForScale(int scale, bool aspect_correct);

// The largest scale, at most 4 and at least 1, whose window fits in the usable desktop.
int DefaultScale(int usable_width, int usable_height, bool aspect_correct);

// The picture's place in an output of the given size, centred. With `integer_scaling` every
// source pixel covers the same whole number of output pixels: a width factor n and a height
// factor n, or with aspect correction the whole number nearest 1.2 n (exact at 5 x 6); when not
// even 1 x 1 fits, it falls back to the free fit.
PictureRect FitPicture(int output_width, int output_height, bool aspect_correct,
                       bool integer_scaling);

}  // namespace host
