// PNG files of frames, through libpng.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/picture/frame_rgb.h"

namespace host {

// Writes an 8-bit RGB PNG of `width` x `height`. The file appears whole or not at all: it is
// written beside `path` and renamed into place. Gives an error message, empty on success.
std::string WritePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgb,
                     std::uint32_t width, std::uint32_t height);

}  // namespace host
