// The browser has nowhere to keep files, nor libpng or ffmpeg to make them: the page shows a
// run, and the desktop build records it. The page's words ask for no file, so the outputs
// are empty here; leaving the desktop's out of the build leaves std::filesystem out of the
// download. The one output is a clip's (host/web/page_command_line.cpp): its frames handed to
// the page's exporter, which encodes them as the files would hold them.
#include <emscripten.h>

#include <array>
#include <cstdint>

#include "host/outputs/dump_index.h"
#include "host/outputs/events_file.h"
#include "host/outputs/frame_outputs.h"
#include "host/outputs/key_recording.h"
#include "host/outputs/video_export.h"
#include "host/outputs/whole_file.h"
#include "platform/video.h"

namespace host {

namespace {

constexpr const char* kNotHere = "files are not written in the browser: use the desktop build";

// The exporter's side (web/page/export/worker.js): a frame of the range `first` to `last`, its
// 64,000 palette indexes and its 256 colours as red, green, blue bytes.
EM_JS(void, ClipFrameOnPage,
      (double number, double first, double last, const std::uint8_t* indexes,
       const std::uint8_t* colours),
      {
        Module.vga.clipFrame(number, first, last, HEAPU8.slice(indexes, indexes + 64000),
                             HEAPU8.slice(colours, colours + 768));
      });

// How far a clip's run has got before its range, every so many frames: running up to a range
// that starts late takes most of a clip's time.
EM_JS(void, ClipProgressOnPage, (double number, double last),
      { Module.vga.clipProgress(number, last); });
constexpr std::uint64_t kProgressEvery = 64;

// Whether this run is a clip's: the one output there is.
bool g_clip = false;

// A clip's frames are its colours and indexes rather than RGB, so that a 256-colour file holds
// them as they are. The colours are widened as every picture widens them; in text mode, which is
// shown black, all 256 are black.
void HandToClip(const platform::Frame& frame, const FrameRange& range) {
  static std::array<std::uint8_t, 768> colours;
  colours.fill(0);
  if (frame.mode == platform::VideoMode::kGraphics320x200) {
    for (std::size_t i = 0; i < 256; ++i) {
      const platform::DacEntry& entry = frame.palette[i];
      colours[3 * i] = platform::WidenDacComponent(entry.red);
      colours[3 * i + 1] = platform::WidenDacComponent(entry.green);
      colours[3 * i + 2] = platform::WidenDacComponent(entry.blue);
    }
  }
  ClipFrameOnPage(static_cast<double>(frame.number), static_cast<double>(range.first),
                  static_cast<double>(range.last), frame.video_memory.data(), colours.data());
}

}  // namespace

DumpIndex::~DumpIndex() = default;
EventsFile::~EventsFile() = default;
VideoExport::~VideoExport() = default;

std::string FrameOutputs::Open(const HostOptions& options) {
  if (options.dump_dir || options.png_dir || options.video_path || options.events_path) {
    return kNotHere;
  }
  // Only a clip's run is headless here.
  g_clip = options.headless;
  range_ = options.output_frames;
  return {};
}

std::string FrameOutputs::Write(const platform::Frame& frame) {
  // As --video takes them: the frames of retraces, not the screen as the program left it.
  if (!g_clip || !frame.at_retrace) return {};
  if (range_.Contains(frame.number)) {
    HandToClip(frame, range_);
  } else if (frame.number < range_.first && frame.number % kProgressEvery == 0) {
    ClipProgressOnPage(static_cast<double>(frame.number), static_cast<double>(range_.last));
  }
  return {};
}

std::string FrameOutputs::Close() {
  return {};
}

std::vector<std::string> FrameOutputs::Notes() const {
  return {};
}

std::string CheckKeyRecordingPath(const std::filesystem::path&) {
  return kNotHere;
}

KeyRecordingWritten WriteKeyRecording(const std::filesystem::path&, const std::string&) {
  return {kNotHere, {}};
}

std::string WriteFileWhole(const std::filesystem::path&, const std::function<bool(std::FILE*)>&) {
  return kNotHere;
}

}  // namespace host
