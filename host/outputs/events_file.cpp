/*
 * Turns a frame's counters into a tab-separated row and gathers the rows in memory, so that the
 * disk sees one write for many frames. Open puts down a header without block columns; the first
 * Append fixes the columns for the whole run and swaps the header if blocks or phases add some.
 * Append then hands the batch to Flush whenever it is full, and Close hands over the remainder, so
 * a disk error can show up many frames after the row it hits. After a failed Flush the descriptor
 * is gone, and further calls to Append and Close do nothing and report success.
 */
#include "host/outputs/events_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/outputs/whole_file.h"
#include "host/run/option_values.h"

namespace host {

namespace {

// Rows are written when the batch holds this much: a few hundred frames a write.
constexpr std::size_t kBatchBytes = 64 * 1024;

// The cast makes the argument fit %llu on platforms where std::uint64_t is unsigned long.
unsigned long long Number(std::uint64_t value) {
  return static_cast<unsigned long long>(value);
}

}  // namespace

std::string EventsHeader(std::span<const platform::WatchedBlock> blocks) {
  std::string header =
      "frame\ttime_us\tvideo_bytes_read\tvideo_bytes_written\tblock_bytes_moved\tdac_writes\t"
      "dac_reads\tkeyboard_reads\tstatus_reads\twaits\tdac_entries\twork_us\twait_us\truns\t"
      "capped";
  // The same cap is applied to block_columns_ in Append, which keeps header and rows equally wide.
  for (std::size_t i = 0; i < std::min(blocks.size(), platform::kMaxWatchedBlocks); ++i) {
    const std::string name = platform::BlockName(blocks[i]);
    for (const char* column : {"_bytes_changed", "_bytes_moved_in", "_bytes_moved_out"}) {
      header += '\t';
      header += name;
      header += column;
    }
  }
  return header;
}

std::string EventsRow(const platform::Frame& frame, std::size_t block_columns) {
  // A frame made outside a machine has no events: a row of zeros.
  static const platform::FrameEvents kNone{};
  const platform::FrameEvents& events = frame.events != nullptr ? *frame.events : kNone;
  const platform::FrameCounts& counts = events.counts;
  const int entries = events.DacEntriesWritten();
  // Twelve 64-bit numbers of at most 20 digits, three smaller ones and 15 separators stay under
  // 280 characters, so nothing is cut and `length` is the true size.
  char row[400];
  const int length = std::snprintf(
      row, sizeof row,
      "%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%d\t%llu\t%llu\t%u\t%d\n",
      Number(frame.number), Number(platform::TicksToMicroseconds(frame.tick)),
      Number(counts.video_bytes_read), Number(counts.video_bytes_written),
      Number(counts.block_bytes_moved), Number(counts.dac_writes), Number(counts.dac_reads),
      Number(counts.keyboard_reads), Number(counts.status_reads), Number(counts.waits), entries,
      Number(platform::TicksToMicroseconds(events.work_ticks())),
      Number(platform::TicksToMicroseconds(events.wait_ticks)), unsigned{events.run_count},
      events.capped ? 1 : 0);
  std::string text(row, static_cast<std::size_t>(length));
  if (block_columns == 0) return text;
  // The line break comes off so that the block columns continue the same row; it goes back on
  // after the loop.
  text.pop_back();
  for (std::size_t i = 0; i < block_columns; ++i) {
    // With block_columns 3 and a block_count of 1, the second and third blocks give zeros and the
    // row still has 15 + 9 columns.
    const platform::BlockCounts blocks =
        i < events.block_count ? events.blocks[i] : platform::BlockCounts{};
    std::snprintf(row, sizeof row, "\t%llu\t%llu\t%llu", Number(blocks.bytes_changed),
                  Number(blocks.bytes_moved_in), Number(blocks.bytes_moved_out));
    text += row;
  }
  text += '\n';
  return text;
}

// An error from this Close is lost; a caller that wants it must call Close first.
EventsFile::~EventsFile() {
  Close();
}

std::string EventsFile::Open(const std::filesystem::path& path) {
  path_ = path;
  const std::string header = EventsHeader() + '\n';
  const auto write = [&](std::FILE* file) {
    return std::fwrite(header.data(), 1, header.size(), file) == header.size();
  };
  if (std::string error = WriteFileWhole(path, write); !error.empty()) return error;
  // With O_APPEND each write lands at the current end, so after an ftruncate the next one leaves
  // no hole.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) return "cannot write " + ShownPath(path) + ": " + std::strerror(errno);
  size_ = header.size();
  batch_.reserve(kBatchBytes + 512);
  return {};
}

std::string EventsFile::Append(const platform::Frame& frame) {
  if (fd_ < 0) return {};
  if (!header_final_) {
    header_final_ = true;
    block_columns_ = std::min(frame.blocks.size(), platform::kMaxWatchedBlocks);
    if (block_columns_ > 0 || phases_) {
      // No row is in the file yet: the header alone is replaced, by one naming the blocks.
      while (::ftruncate(fd_, 0) != 0) {
        if (errno != EINTR) return "cannot write " + ShownPath(path_) + ": " + std::strerror(errno);
      }
      size_ = 0;
      batch_ = EventsHeader(frame.blocks) + (phases_ ? "\tphase\n" : "\n");
    }
  }
  batch_ += EventsRow(frame, block_columns_);
  // The row's own line break becomes the tab before the phase. phase() reflects the last frame
  // given to Track, so Track must see this frame before Append does.
  if (phases_) {
    batch_.back() = '\t';
    batch_ += phases_->phase();
    batch_ += '\n';
  }
  if (batch_.size() < kBatchBytes) return {};
  return Flush();
}

std::string EventsFile::Flush() {
  std::size_t written = 0;
  const int reason = WriteFully(fd_, batch_.data(), batch_.size(), written);
  if (reason == 0) {
    size_ += batch_.size();
    batch_.clear();
    return {};
  }
  // What the disk took may end inside a row: keep the whole rows of it and take back the rest.
  const std::size_t last_break = written == 0 ? std::string::npos : batch_.rfind('\n', written - 1);
  // With rows of 100 bytes and 250 bytes taken, the last break is at 199, so 200 bytes are kept
  // and 50 cut off. The test for 0 above keeps written - 1 from wrapping round and finding a break
  // that never reached the disk.
  const std::size_t whole = last_break == std::string::npos ? 0 : last_break + 1;
  size_ += whole;
  if (written > whole) {
    while (::ftruncate(fd_, static_cast<off_t>(size_)) != 0 && errno == EINTR) {
    }
  }
  batch_.clear();
  // No row follows a gap: the file ends with the rows it could take.
  ::close(fd_);
  fd_ = -1;
  return "cannot write " + ShownPath(path_) + ": " + std::strerror(reason);
}

std::string EventsFile::Close() {
  if (fd_ < 0) return {};
  // Flush has already closed the descriptor when it fails, so returning here leaks nothing.
  if (std::string error = Flush(); !error.empty()) return error;
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) {
    return "cannot write " + ShownPath(path_) + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace host
