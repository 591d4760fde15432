// The look of a CRT: each of the 200 source lines drawn as a bright line with a darker gap
// below it, the gap being the lower third of the window rows the line covers. There is room
// for a gap only where every source line covers at least two rows, so a picture less than 400
// rows tall is shown plain.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A gap row's brightness, out of 255: each colour component c becomes round(c * 153 / 255),
// 60 %, what a modulating blend with a grey of 153 gives.
inline constexpr std::uint32_t kScanlineGapLevel = 153;

// The smallest picture height with gaps.
inline constexpr int kScanlineMinHeight = 400;

// For each row of a picture `height` rows tall: 1 where it is in a gap, 0 on a line. A source
// line's rows are those whose centres lie on it (nearest sampling); of its n rows the last
// (n + 1) / 3 are its gap.
std::vector<std::uint8_t> ScanlineGapRows(int height);

// A 32-bit pixel with its three colour bytes at the gap's brightness and its top byte kept;
// the same for either byte order.
std::uint32_t DarkenForGap(std::uint32_t pixel);

}  // namespace host
