// The system ROM's IBM PC 8x8 character set (F000:FA6E), codes 0-127.
#pragma once

#include <cstdint>

namespace platform {

// Row `row` (0 = top, 0-7) of character `code`; bit 7 is the leftmost pixel. The ROM holds only
// codes 0-127: codes 128-255 give blank rows here (their glyphs live in a table the BIOS points
// to at interrupt vector 1Fh, which no program here installs).
std::uint8_t RomGlyphRow(std::uint8_t code, std::uint8_t row);

}  // namespace platform
