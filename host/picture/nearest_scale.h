// The 320 x 200 picture at another size with hard edges, as the files that we scale ourselves
// (GIF and APNG) hold it: no pixel is a mix of two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// `source` is 320 x 200 pixels of `bytes_per_pixel` bytes each (1 for palette indexes, 3 for
// RGB); `scaled` becomes `width` x `height` of them, pixel (x, y) being source pixel
// (x * 320 / width, y * 200 / height), whole-number division: the one its top left corner
// lies in. The page's exports scale by the same rule.
void ScaleNearest(std::span<const std::uint8_t> source, std::size_t bytes_per_pixel, int width,
                  int height, std::vector<std::uint8_t>& scaled);

}  // namespace host
