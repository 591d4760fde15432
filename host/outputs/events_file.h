// --events FILE: one row a frame of what the program did in it, as the machine counted it, in a
// tab-separated table with a header row. The header is written whole first; then the rows are
// appended, in batches of whole rows, to the file opened for appending, and a write that the
// disk cuts short is taken back to the last whole row. The blocks' columns are those of the
// blocks the program holds at the first row: the header is written again then, before any row
// (every program here takes its blocks before its first frame ends). The rows still in the batch go out when
// the file is closed, which every ending of a run does. A run killed with SIGKILL loses them,
// and one killed in the middle of a batch's write can leave that batch cut at a page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/inspector/phases.h"
#include "platform/frame.h"

namespace host {

// The header row, without its line break: the machine's columns, then three for each of
// `blocks` (the program's blocks of main memory), named by the block: dos1_bytes_changed,
// dos1_bytes_moved_in, dos1_bytes_moved_out, heap1_bytes_changed, ...
std::string EventsHeader(std::span<const platform::WatchedBlock> blocks = {});
// The row of `frame`, with its line break, with the columns of its first `block_columns`
// blocks (zeros for those it does not count).
std::string EventsRow(const platform::Frame& frame, std::size_t block_columns = 0);

class EventsFile {
 public:
  EventsFile() = default;
  EventsFile(const EventsFile&) = delete;
  EventsFile& operator=(const EventsFile&) = delete;
  ~EventsFile();

  // Rows end with the part of `program`'s show each frame belongs to (host/inspector/phases.h);
  // the tracking takes every frame of the run, written or not.
  void NamePhasesOf(std::string_view program) { phases_.emplace(program); }
  void Track(const platform::Frame& frame) {
    if (phases_) phases_->Take(frame);
  }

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
  std::optional<PhaseTracker> phases_;
  bool header_final_ = false;
  std::size_t block_columns_ = 0;
};

}  // namespace host
