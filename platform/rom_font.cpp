/*
 * Serves glyph rows from one flat table, eight bytes per code: code 65, row 2 is element 522.
 */
#include "platform/rom_font.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 128 * 8> kRomFont = {
#include "platform/rom_font_table.inc"
};

}  // namespace

std::uint8_t RomGlyphRow(std::uint8_t code, std::uint8_t row) {
  if (code >= 128 || row >= 8) return 0;
  return kRomFont[code * 8u + row];
}

}  // namespace platform
