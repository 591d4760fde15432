// LogoImage: 105 x 49 palette indexes, row by row; 0 is transparent, 128 dark red, 129 black,
// 130 green, 131 light blue. Only the first 48 rows are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace blocksmoke {

inline constexpr std::size_t kLogoWidth = 105;
inline constexpr std::size_t kLogoStoredRows = 49;
inline constexpr std::size_t kLogoDrawnRows = 48;
inline constexpr std::uint32_t kLogoLeft = 210;  // picture pixel of the image's top left
inline constexpr std::uint32_t kLogoTop = 150;

inline constexpr std::uint8_t kLogoDarkRed = 128;
inline constexpr std::uint8_t kLogoBlack = 129;
inline constexpr std::uint8_t kLogoGreen = 130;
inline constexpr std::uint8_t kLogoLightBlue = 131;

using LogoImageBytes = std::array<std::uint8_t, kLogoWidth * kLogoStoredRows>;

extern const LogoImageBytes LogoImage;

}  // namespace blocksmoke
