// The state line: one line of text in a band across the top of the window's picture, in the
// machine's own ROM font (8 x 8, codes 0-127), the glyphs scaled with the picture. Only the
// window draws it, over what it shows: it is never in video memory, in a screenshot or in the
// files the host writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

// 32-bit words 0xAARRGGBB; the colours are greys, so they read the same in either byte order.
inline constexpr std::uint32_t kStateLineInk = 0xFFAAAAAAu;         // light grey, opaque
inline constexpr std::uint32_t kStateLineBackground = 0xC0000000u;  // black at 75 %

// Screen pixels per font pixel for a picture of this size: the whole number of window pixels
// per source pixel both ways, and small enough for 48 characters across; at least 1.
int StateLineScale(int picture_width, int picture_height);

// The band's height at `scale`: a glyph's 8 rows with one row above and below it.
int StateLineHeight(int scale);
// The height of the band of `text`, a line of StateLineHeight for each line of it ('\n' starts
// the next: the keys' help is lines of it).
int StateLinesHeight(std::string_view text, int scale);

// Writes the band, `width` x StateLinesHeight(text, scale) words (row y at pixels + y * pitch):
// the background, and in it each line of the text from half a glyph in, each font pixel scale x
// scale ink. Each ASCII byte is drawn as its glyph, each other character as '?' (a UTF-8
// sequence is one character). Only whole characters are drawn: a line is cut at the last one
// that fits.
void RenderStateLine(std::string_view text, int scale, int width, std::uint32_t* pixels,
                     std::size_t pitch);

// Lays `count` band pixels over opaque ones, as a blend by the band's alpha does: each colour
// component becomes round(band * a + under * (1 - a)); the result is opaque.
void BlendOver(const std::uint32_t* band, std::uint32_t* pixels, std::size_t count);

}  // namespace host
