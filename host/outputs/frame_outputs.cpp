/*
 * Hands each frame to the outputs the options ask for: raw dump, PNG files, video and events
 * table. Open prepares them one after the other and gives up at the first error; Write serves them
 * in a fixed order and also stops at the first that fails. Close, by contrast, closes all of them
 * and reports the first error it met.
 */
#include "host/outputs/frame_outputs.h"

#include <cstdio>
#include <vector>

#include "host/outputs/output_directory.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/whole_file.h"
#include "host/run/option_values.h"

namespace host {

// Six digits is a minimum: frame 42 gives 000042.vga, frame 1234567 gives 1234567.vga. Names
// therefore sort in frame order up to 999999.
std::string FrameFileName(std::uint64_t frame, const char* extension) {
  char name[40];
  std::snprintf(name, sizeof name, "%06llu.%s", static_cast<unsigned long long>(frame), extension);
  return name;
}

namespace {

std::string RemovedNote(std::uint64_t removed, const std::filesystem::path& dir) {
  return std::to_string(removed) + (removed == 1 ? " frame file" : " frame files") +
         " of an earlier run removed from " + ShownPath(dir);
}

}  // namespace

std::string FrameOutputs::Open(const HostOptions& options) {
  range_ = options.output_frames;
  if (options.dump_dir) {
    const std::filesystem::path& dir = *options.dump_dir;
    if (auto error = MakeOutputDirectory(dir, "--dump"); !error.empty()) return error;
    // The new index first: from then on no row names a frame file of the earlier run.
    if (auto error = index_.Open(dir / "index.tsv"); !error.empty()) return error;
    const RemovedFrames removed = RemoveEarlierFrames(dir, "--dump", "vga");
    if (!removed.error.empty()) return removed.error;
    if (removed.count > 0) notes_.push_back(RemovedNote(removed.count, dir));
    // Set only once the directory, index and clean-up have all succeeded; Write takes a set
    // dump_dir_ as the sign that dumping is on.
    dump_dir_ = dir;
  }
  if (options.png_dir) {
    const std::filesystem::path& dir = *options.png_dir;
    if (auto error = MakeOutputDirectory(dir, "--png"); !error.empty()) return error;
    const RemovedFrames removed = RemoveEarlierFrames(dir, "--png", "png");
    if (!removed.error.empty()) return removed.error;
    if (removed.count > 0) notes_.push_back(RemovedNote(removed.count, dir));
    png_dir_ = dir;
  }
  if (options.events_path) {
    if (auto error = MakeParentDirectory(*options.events_path, "--events"); !error.empty()) {
      return error;
    }
    if (auto error = events_.Open(*options.events_path); !error.empty()) return error;
  }
  if (options.video_path) {
    return video_.Open(*options.video_path, range_, options.video_quality, options.video_size);
  }
  return {};
}

// Lays out a dump as the video memory followed by red, green and blue for each palette entry. The
// copies are not bounds-checked, so kRawDumpBytes must cover both parts.
std::string FrameOutputs::WriteDump(const platform::Frame& frame) {
  std::vector<char> bytes(kRawDumpBytes);
  std::copy(frame.video_memory.begin(), frame.video_memory.end(), bytes.begin());
  std::size_t at = frame.video_memory.size();
  for (const platform::DacEntry& entry : frame.palette) {
    bytes[at++] = static_cast<char>(entry.red);
    bytes[at++] = static_cast<char>(entry.green);
    bytes[at++] = static_cast<char>(entry.blue);
  }
  const auto write = [&](std::FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  };
  const std::filesystem::path path = *dump_dir_ / FrameFileName(frame.number, "vga");
  if (auto error = WriteFileWhole(path, write); !error.empty()) return error;
  if (auto error = index_.Append(frame); !error.empty()) {
    // The index lists exactly the frames that are there: one it cannot list goes too.
    std::error_code ec;
    // The error_code overload does not throw, and its result is ignored so that the index's error
    // is the one returned.
    std::filesystem::remove(path, ec);
    return error;
  }
  return {};
}

// An error leaves the earlier outputs as they are: if the PNG fails, the frame's dump file and
// index row remain, while video and events get nothing.
std::string FrameOutputs::Write(const platform::Frame& frame) {
  // Every frame, in the range or not: where the show is depends on all the frames before.
  events_.Track(frame);
  if (!range_.Contains(frame.number)) return {};
  if (dump_dir_) {
    if (auto error = WriteDump(frame); !error.empty()) return error;
  }
  if (png_dir_) {
    const auto rgb = FrameToRgb(frame);
    if (auto error = WritePng(*png_dir_ / FrameFileName(frame.number, "png"), rgb, 320, 200);
        !error.empty()) {
      return error;
    }
  }
  if (auto error = video_.Write(frame); !error.empty()) return error;
  // Last, so that a frame another output could not take has no row either.
  return events_.Append(frame);
}

std::string FrameOutputs::Close() {
  std::string error = video_.Close();
  // The call sits in the if's initialiser, so the index is closed even when the video has already
  // failed; the condition only decides whether its error is kept. The events file below works the
  // same way.
  if (std::string index_error = index_.Close(); error.empty()) error = index_error;
  if (std::string events_error = events_.Close(); error.empty()) error = events_error;
  return error;
}

// The video's note is asked for at each call rather than stored, so it reflects the state at that
// moment.
std::vector<std::string> FrameOutputs::Notes() const {
  std::vector<std::string> notes = notes_;
  if (std::string note = video_.Note(); !note.empty()) notes.push_back(note);
  return notes;
}

}  // namespace host
