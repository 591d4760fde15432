// index.tsv of a raw dump, kept true at every instant: a header row, then one whole row for
// each frame file that is complete. Each row goes out in one write, after its frame file has
// been renamed into place, to a file opened for appending; so a run killed at any moment (or a
// disk that fills up) leaves at most the newest frame file without its row, never a row
// without its file or a row cut short.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/frame.h"

namespace host {

class DumpIndex {
 public:
  DumpIndex() = default;
  DumpIndex(const DumpIndex&) = delete;
  DumpIndex& operator=(const DumpIndex&) = delete;
  ~DumpIndex();

  // Writes the header row whole and opens the index for the rows; an error message on failure.
  std::string Open(const std::filesystem::path& path);
  // Appends the row of `frame`. On failure the index is left as it was, an error message.
  std::string Append(const platform::Frame& frame);
  std::string Close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;  // bytes of whole rows
};

}  // namespace host
