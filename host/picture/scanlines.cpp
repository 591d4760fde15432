#include "host/picture/scanlines.h"

#include <cstddef>

#include "platform/video.h"

namespace host {

std::vector<std::uint8_t> ScanlineGapRows(int height) {
  std::vector<std::uint8_t> gap(static_cast<std::size_t>(height > 0 ? height : 0), 0);
  if (height < kScanlineMinHeight) return gap;
  constexpr long long kLines = platform::kScreenHeight;
  // The source line under the centre of row y, as the scaler and a GPU's nearest sampling
  // pick it.
  auto line_of = [&](int y) { return (2LL * y + 1) * kLines / (2LL * height); };
  int first = 0;
  while (first < height) {
    int end = first + 1;
    while (end < height && line_of(end) == line_of(first)) ++end;
    const int rows = end - first;
    for (int y = end - (rows + 1) / 3; y < end; ++y) gap[static_cast<std::size_t>(y)] = 1;
    first = end;
  }
  return gap;
}

std::uint32_t DarkenForGap(std::uint32_t pixel) {
  std::uint32_t out = pixel & 0xFF000000u;
  for (std::uint32_t shift = 0; shift < 24; shift += 8) {
    const std::uint32_t component = pixel >> shift & 0xFFu;
    out |= (component * kScanlineGapLevel + 127) / 255 << shift;
  }
  return out;
}

}  // namespace host
