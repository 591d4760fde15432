// Files that appear whole or not at all: written beside their name, then renamed into place.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace host {

// Opens `path`.partial, lets `write` fill it, and renames it to `path` when `write` and the
// close succeed; otherwise removes it. Gives an error message, empty on success.
std::string WriteFileWhole(const std::filesystem::path& path,
                           const std::function<bool(std::FILE*)>& write);

// Writes all `size` bytes of `data` to `fd`, again after a signal or a short write, so that a
// short write is followed by one that gives the reason (ENOSPC, or EFBIG at the file size
// limit). Gives 0 when all went, else the reason, with `written` the bytes that did.
int WriteFully(int fd, const void* data, std::size_t size, std::size_t& written);

}  // namespace host
