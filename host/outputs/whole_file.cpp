/*
 * Gets output onto disk by two routes that share no state. WriteFileWhole lets a callback fill a
 * neighbouring file through stdio and renames it once flush and close succeed, so a failure leaves
 * an older file at the path as it was. WriteFully loops over a raw descriptor.
 */
#include "host/outputs/whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/run/option_values.h"

namespace host {

std::string WriteFileWhole(const std::filesystem::path& path,
                           const std::function<bool(std::FILE*)>& write) {
  const std::filesystem::path temporary = path.string() + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return "cannot write " + ShownPath(path) + ": " + std::strerror(errno);
  // The reason is taken where the failure shows, before a later call can change errno.
  errno = 0;
  int failure = 0;
  bool written = false;
  try {
    written = write(file);
  } catch (...) {
    // Out of memory in the middle of a file: nothing half-written stays behind.
    std::fclose(file);
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    throw;
  }
  // A callback that returns false without setting errno is reported as EIO, so failure cannot stay
  // 0 here.
  if (!written || std::fflush(file) != 0) failure = errno != 0 ? errno : EIO;
  // The close runs even after a failure, to release the stream, but its error counts only when
  // none came before.
  if (std::fclose(file) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  std::error_code ec;
  if (failure != 0) {
    std::filesystem::remove(temporary, ec);
    return "cannot write " + ShownPath(path) + ": " + std::strerror(failure);
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // Taken first, because remove overwrites ec.
    const std::string reason = ec.message();
    std::filesystem::remove(temporary, ec);
    return "cannot write " + ShownPath(path) + ": " + reason;
  }
  return {};
}

int WriteFully(int fd, const void* data, std::size_t size, std::size_t& written) {
  const auto* bytes = static_cast<const char*>(data);
  written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno; ending with ENOSPC keeps the loop from spinning.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace host
