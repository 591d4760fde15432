/*
 * Writes through a temporary file beside the target and renames it into place only after the
 * callback and the close succeed, so a failed write leaves an existing target untouched.
 */
#include "host/whole_file.h"

#include <cerrno>
#include <cstring>

namespace host {

std::string WriteFileWhole(const std::filesystem::path& path,
                           const std::function<bool(std::FILE*)>& write) {
  const std::filesystem::path temporary = path.string() + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return "cannot write " + path.string() + ": " + std::strerror(errno);
  bool ok = write(file);
  // Closed first, so a failed callback cannot skip it; buffered bytes may fail only here.
  ok = std::fclose(file) == 0 && ok;
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    return "cannot write " + path.string();
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return "cannot write " + path.string() + ": " + ec.message();
  }
  return {};
}

}  // namespace host
