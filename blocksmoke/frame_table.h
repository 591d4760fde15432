// FrameTable: the cell animation. 200 frames of 16 x 10 cells, one byte a cell (0 empty, 1 lit),
// frame k at byte 160 x k and cell (row r, column c) at byte 16 x r + c of its frame. Cell (r, c)
// covers picture pixels x = 20c ... 20c + 19, y = 20r ... 20r + 19.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace blocksmoke {

inline constexpr std::size_t kFrameCount = 200;
inline constexpr std::size_t kCellRows = 10;
inline constexpr std::size_t kCellColumns = 16;
inline constexpr std::size_t kFrameBytes = kCellRows * kCellColumns;  // 160
inline constexpr std::uint32_t kCellPixels = 20;

using FrameTableBytes = std::array<std::uint8_t, kFrameCount * kFrameBytes>;

extern const FrameTableBytes FrameTable;

}  // namespace blocksmoke
