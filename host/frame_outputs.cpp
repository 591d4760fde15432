/*
 * Writes the chosen frames of a run as raw dumps with an index, as PNG pictures and as a video,
 * whichever were asked for. Open prepares the outputs, Write takes one frame at a time, and Close
 * finishes the files and reports errors that show only then. Each returns an empty string on
 * success.
 */
#include "host/frame_outputs.h"

#include <cstdio>
#include <vector>

#include "host/png_writer.h"
#include "host/whole_file.h"

namespace host {

// Pads to six digits so that names sort by frame: 42 gives "000042.png". Larger numbers simply
// grow longer, and even 20 digits with a short extension fit the buffer.
std::string FrameFileName(std::uint64_t frame, const char* extension) {
  char name[40];
  std::snprintf(name, sizeof name, "%06llu.%s", static_cast<unsigned long long>(frame), extension);
  return name;
}

namespace {

std::string MakeDirectory(const std::filesystem::path& dir, const char* option) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A directory that already exists is no error.
  if (ec || !std::filesystem::is_directory(dir)) {
    return std::string("cannot create ") + option + " directory '" + dir.string() +
           "': " + (ec ? ec.message() : "not a directory");
  }
  return {};
}

}  // namespace

std::string FrameOutputs::Open(const HostOptions& options) {
  const auto& dump_dir = options.dump_dir;
  const auto& png_dir = options.png_dir;
  range_ = options.output_frames;
  if (dump_dir) {
    if (auto error = MakeDirectory(*dump_dir, "--dump"); !error.empty()) return error;
    index_.open(*dump_dir / "index.tsv", std::ios::trunc);
    if (!index_) return "cannot write " + (*dump_dir / "index.tsv").string();
    index_ << "frame\ttime_us\tmode\n";
    dump_dir_ = dump_dir;
  }
  if (png_dir) {
    if (auto error = MakeDirectory(*png_dir, "--png"); !error.empty()) return error;
    png_dir_ = png_dir;
  }
  if (options.video_path) return video_.Open(*options.video_path, range_);
  return {};
}

std::string FrameOutputs::Write(const platform::Frame& frame) {
  // The range holds for every output, the video included.
  if (!range_.Contains(frame.number)) return {};
  if (dump_dir_) {
    // Video memory comes first, then three bytes for each palette entry, unwidened; kRawDumpBytes
    // has to cover both.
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
    if (auto error = WriteFileWhole(*dump_dir_ / FrameFileName(frame.number, "vga"), write);
        !error.empty()) {
      return error;
    }
    char mode[4];
    std::snprintf(mode, sizeof mode, "%02x", static_cast<unsigned>(frame.mode));
    // Added after the dump is written, so the index never lists a frame whose dump failed.
    index_ << frame.number << '\t' << platform::TicksToMicroseconds(frame.tick) << '\t' << mode
           << '\n';
    if (!index_) return "cannot write " + (*dump_dir_ / "index.tsv").string();
  }
  if (png_dir_) {
    const auto rgb = FrameToRgb(frame);
    if (auto error = WritePng(*png_dir_ / FrameFileName(frame.number, "png"), rgb, 320, 200);
        !error.empty()) {
      return error;
    }
  }
  return video_.Write(frame);
}

// The index is closed even when the video fails, and the video's error is the one returned.
std::string FrameOutputs::Close() {
  std::string error = video_.Close();
  if (index_.is_open()) {
    index_.close();
    // Closing flushes buffered lines, so a full disk may show only here.
    if (!index_ && error.empty()) error = "cannot write " + (*dump_dir_ / "index.tsv").string();
  }
  return error;
}

}  // namespace host
