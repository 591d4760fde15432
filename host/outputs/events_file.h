// --events FILE: one row a frame of what the program did in it, as the machine counted it, in a
// tab-separated table with a header row. Like the dump's index it holds whole rows only at every
// instant: the header is written whole first, then rows are appended to a file opened for
// appending, in batches of whole rows, and a write that the disk cuts short is taken back to
// the last whole row. The rows still in the batch go out when the file is closed, which every
// ending of a run does; a run killed with SIGKILL loses them, never a row's half.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/frame.h"

namespace host {

// The header row, without its line break.
std::string EventsHeader();
// The row of `frame`, with its line break.
std::string EventsRow(const platform::Frame& frame);

class EventsFile {
 public:
  EventsFile() = default;
  EventsFile(const EventsFile&) = delete;
  EventsFile& operator=(const EventsFile&) = delete;
  ~EventsFile();

  // Writes the header whole and opens the file for the rows; an error message on failure.
  std::string Open(const std::filesystem::path& path);
  // Adds the row of `frame`, writing the batch when it is full; an error message on failure.
  std::string Append(const platform::Frame& frame);
  // Writes the rows not yet written and closes the file; an error message on failure.
  std::string Close();

 private:
  std::string Flush();

  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;  // bytes of whole rows in the file
  std::string batch_;       // whole rows not yet written
};

}  // namespace host
