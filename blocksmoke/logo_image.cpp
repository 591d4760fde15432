/*
 * Turns the logo's character art into palette indexes while compiling, leaving DrawLogo a finished
 * constant table to read.
 */
#include "blocksmoke/logo_image.h"

#include <string_view>

#include "blocksmoke/text_art.h"

namespace blocksmoke {

namespace {

constexpr std::string_view kLogoArt =
#include "blocksmoke/logo_image_art.inc"
    ;

consteval std::uint8_t LogoValue(char mark) {
  switch (mark) {
    case '.':
      return 0;
    case 'r':
      return kLogoDarkRed;
    // Black needs an index of its own, 129, because DrawLogoRow treats 0 as transparent.
    case '#':
      return kLogoBlack;
    case 'g':
      return kLogoGreen;
    case 'o':
      return kLogoLightBlue;
    default:
      throw "logo art: unknown colour";
  }
}

// One line of 105 characters a row, 49 rows.
consteval LogoImageBytes ParseLogoArt(std::string_view art) {
  LogoImageBytes image{};
  text_art::Lines lines(art);
  for (std::size_t y = 0; y < kLogoStoredRows; ++y) {
    const std::string_view row = lines.NextNonEmpty();
    // Past the end of the art NextNonEmpty gives an empty view, so a missing row is caught here
    // too, as width 0.
    if (row.size() != kLogoWidth) throw "logo art: a row is not 105 pixels wide";
    for (std::size_t x = 0; x < kLogoWidth; ++x) image[y * kLogoWidth + x] = LogoValue(row[x]);
  }
  if (!lines.NextNonEmpty().empty()) throw "logo art: more than 49 rows";
  return image;
}

}  // namespace

constexpr LogoImageBytes LogoImage = ParseLogoArt(kLogoArt);

}  // namespace blocksmoke
