#include "host/outputs/dump_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/outputs/whole_file.h"
#include "host/run/option_values.h"

namespace host {

namespace {

constexpr char kHeader[] = "frame\ttime_us\tmode\n";

}  // namespace

DumpIndex::~DumpIndex() {
  Close();
}

std::string DumpIndex::Open(const std::filesystem::path& path) {
  path_ = path;
  const auto header = [](std::FILE* file) { return std::fputs(kHeader, file) >= 0; };
  if (std::string error = WriteFileWhole(path, header); !error.empty()) return error;
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) return "cannot write " + ShownPath(path) + ": " + std::strerror(errno);
  // sizeof counts the closing NUL, which fputs does not write; size_ must equal the file's real
  // length.
  size_ = sizeof kHeader - 1;
  return {};
}

std::string DumpIndex::Append(const platform::Frame& frame) {
  char row[64];
  const int length = std::snprintf(
      row, sizeof row, "%llu\t%llu\t%02x\n", static_cast<unsigned long long>(frame.number),
      static_cast<unsigned long long>(platform::TicksToMicroseconds(frame.tick)),
      static_cast<unsigned>(frame.mode));
  const auto size = static_cast<std::size_t>(length);
  // A short write is followed by one for the rest, which gives the reason (ENOSPC, or EFBIG
  // at the file size limit) or, the disk having room again, the rest of the row.
  std::size_t written = 0;
  const int reason = WriteFully(fd_, row, size, written);
  if (reason == 0) {
    size_ += size;
    return {};
  }
  // A row cut short is taken back.
  if (written > 0) {
    while (::ftruncate(fd_, static_cast<off_t>(size_)) != 0 && errno == EINTR) {
    }
  }
  return "cannot write " + ShownPath(path_) + ": " + std::strerror(reason);
}

std::string DumpIndex::Close() {
  if (fd_ < 0) return {};
  const int result = ::close(fd_);
  // Reset before the result is looked at, so that the destructor does not close the same
  // descriptor again.
  fd_ = -1;
  if (result != 0 && errno != EINTR) {
    return "cannot write " + ShownPath(path_) + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace host
