// Files that appear whole or not at all: written beside their name, then renamed into place.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace host {

// Opens `path`.partial, lets `write` fill it, and renames it to `path` when `write` and the
// close succeed; otherwise removes it. Gives an error message, empty on success.
std::string WriteFileWhole(const std::filesystem::path& path,
                           const std::function<bool(std::FILE*)>& write);

}  // namespace host
