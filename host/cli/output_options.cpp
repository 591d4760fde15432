/*
 * Offers the options for a run's outputs and moves their text into HostOptions, each check giving
 * the first refusal it meets or an empty string. CheckOutputFiles takes the paths first, then the
 * video's quality and shape, and last compares the stored places with each other. It reads the
 * headless and aspect settings, so those must be settled before it runs. CheckOutputFrames handles
 * the frame range on its own. Values are stored as they pass, so after a refusal the options may
 * be partly filled.
 */
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/cli/key_script.h"
#include "host/cli/option_groups.h"
#include "host/run/option_values.h"
#include "host/run/video_container.h"

namespace host {

// Each entry points into `outputs`. An option left out keeps its optional empty, which the checks
// below tell apart from a value given as an empty string.
std::vector<OptionEntry> OutputOptionEntries(OutputValues& outputs) {
  return {
      Value("--dump", "DIR", outputs.dump_dir,
            "Write each frame to DIR/NNNNNN.vga (65,536 bytes of video memory, then 768 of DAC) "
            "and DIR/index.tsv"),
      Value("--png", "DIR", outputs.png_dir, "Write each frame to DIR/NNNNNN.png (320 x 200)"),
      Value("--video", "FILE", outputs.video_path,
            "Record the frames to FILE with ffmpeg, at 70.086 frames a second; FILE's ending "
            "says the kind: " +
                VideoContainerNames() +
                ". mp4, mkv and mov are H.264, webm VP9, both 4:2:0 in BT.709; a gif or apng "
                "holds every frame's colours exactly, an apng at the exact rate, a gif at 50 "
                "frames a second (the fastest browsers play one)"),
      Value("--video-quality", "Q", outputs.video_quality,
            "How an mp4, mkv, mov or webm is encoded: " + VideoQualityNames() +
                " (default good; share: 10 s in 8 MB; lossless: mkv or webm only)"),
      Value("--video-size", "WxH", outputs.video_size,
            "--video's size, 4:3 from 320x240 up (any shape from 320x200 with --no-aspect), "
            "sides even, pixels scaled with hard edges; default 1280x960, 640x480 for a gif "
            "or apng"),
      Value("--events", "FILE", outputs.events_path,
            "Write a row of each frame's events to FILE (tab-separated): the machine's counts "
            "of video memory, DAC and port use, waits, and the time worked and waited"),
      Value(
          "--dump-frames", "A-B", outputs.frame_range,
          "Limit --dump, --png, --video and --events to frames A to B (A- for open), each a "
          "frame (700 or 700f) or seconds of the run (10s): 10s-15s is a 5 s clip from second 10"),
      Value("--record-keys", "FILE", outputs.record_keys,
            "Live: write every key event of the run, with its frame, to FILE when the run ends, "
            "for --keys @FILE to replay the run exactly"),
      Value("--screenshots", "DIR", outputs.screenshot_dir,
            "Window: directory for the screenshots of Ctrl+F12 (default: the current one)"),
  };
}

namespace {

constexpr int kLargestVideoSide = 4096;

// --video-size as given: whole numbers, 4:3 unless the pixels are square, even sides for
// 4:2:0, no smaller than the picture itself.
std::string CheckVideoSize(const std::string& text, bool aspect_correct, VideoSize& size) {
  const std::string head = "--video-size: " + Quoted(text);
  const std::size_t x = text.find('x');
  std::uint64_t width = 0, height = 0;
  // The test for npos has to come first: x + 1 would otherwise wrap to 0 and the whole text would
  // be read as the height. Only the first x splits, so 640x480x2 leaves "480x2" as the height's
  // text.
  if (x == std::string::npos ||
      ParseWholeNumber(std::string_view(text).substr(0, x), width) == NumberText::kNotANumber ||
      ParseWholeNumber(std::string_view(text).substr(x + 1), height) == NumberText::kNotANumber) {
    return head + " is not WIDTHxHEIGHT, such as 640x480";
  }
  const int least_height = aspect_correct ? 240 : 200;
  if (width < 320 || height < static_cast<std::uint64_t>(least_height)) {
    return head + " is smaller than the picture, 320x" + std::to_string(least_height);
  }
  // Besides setting the limit, this keeps the products below small (at most 4 * 4096 = 16384) and
  // lets both sides fit the int casts at the end.
  if (width > kLargestVideoSide || height > kLargestVideoSide) {
    return head + " is larger than " + std::to_string(kLargestVideoSide) + " on a side";
  }
  // Multiplying crosswise avoids any rounding: 640x480 gives 1920 on both sides, while 640x400
  // gives 1920 against 1600 and is refused.
  if (aspect_correct && width * 3 != height * 4) {
    return head +
           " is not 4:3 (640x480, 1280x960), the picture's shape on the monitors of the "
           "time; --no-aspect takes any shape";
  }
  // The shape test does not cover this: 324x243 is exactly 4:3 (972 on both sides) yet has an odd
  // height.
  if (width % 2 != 0 || height % 2 != 0) {
    return head + " has an odd side, which 4:2:0 video cannot hold";
  }
  size = {static_cast<int>(width), static_cast<int>(height)};
  return {};
}

// The video's kind, quality and size together.
std::string CheckVideoShape(const OutputValues& outputs, HostOptions& options) {
  // The caller stores video_path only after VideoContainerFor has recognised it, so both the path
  // and the container are there to dereference.
  const std::optional<VideoContainer> container = VideoContainerFor(*options.video_path);
  // GIF and APNG are exact, which lossless asks for and no other level can change.
  if (container->Exact() && outputs.video_quality &&
      options.video_quality != VideoQuality::kLossless) {
    return "--video-quality is for mp4, mkv, mov and webm: a " +
           std::string(container->extension.substr(1)) + " holds every frame exactly";
  }
  if (std::string refusal = VideoQualityRefusal(*options.video_path, options.video_quality);
      !refusal.empty()) {
    return refusal;
  }
  const bool aspect_correct = options.window.aspect_correct;
  // The default goes in first and stands when no size was given; CheckVideoSize replaces it only
  // with a size that passed every test.
  options.video_size = DefaultVideoSize(*container, aspect_correct);
  if (!outputs.video_size) return {};
  return CheckVideoSize(*outputs.video_size, aspect_correct, options.video_size);
}

}  // namespace

std::string CheckOutputFiles(const OutputValues& outputs, HostOptions& options) {
  const std::pair<const char*, const std::optional<std::string>*> directories[] = {
      {"--dump", &outputs.dump_dir},
      {"--png", &outputs.png_dir},
      {"--screenshots", &outputs.screenshot_dir}};
  // `dir` points to an optional, so *dir asks whether the option was given and the second test
  // whether its value is empty.
  for (const auto& [option, dir] : directories) {
    if (*dir && (*dir)->empty()) return std::string(option) + ": empty directory name";
  }
  if (outputs.dump_dir) options.dump_dir = *outputs.dump_dir;
  if (const auto& record_keys = outputs.record_keys) {
    if (record_keys->empty()) return "--record-keys: empty file name";
    if (options.headless) {
      return "--record-keys records what is typed in a live run; --headless has no keys to record";
    }
    // With an error_code the lookup does not throw; a path that cannot be examined counts as no
    // directory here and goes on to CheckOutputPaths.
    std::error_code error;
    if (std::filesystem::is_directory(*record_keys, error)) {
      return "--record-keys: " + ShownPath(*record_keys) + " is a directory";
    }
    options.record_keys_path = *record_keys;
  }
  if (outputs.png_dir) options.png_dir = *outputs.png_dir;
  if (outputs.screenshot_dir) options.window.screenshot_dir = *outputs.screenshot_dir;
  if (const auto& video_path = outputs.video_path) {
    if (video_path->empty()) return "--video: empty file name";
    if (!VideoContainerFor(*video_path)) {
      return "--video: " + Quoted(*video_path) + " is not a kind of file we write (" +
             VideoContainerNames() + ")";
    }
    options.video_path = *video_path;
  }
  if (const auto& events_path = outputs.events_path) {
    if (events_path->empty()) return "--events: empty file name";
    options.events_path = *events_path;
  }
  // Must come before CheckVideoShape, which judges the chosen level against the kind of file.
  if (const auto& video_quality = outputs.video_quality) {
    const auto quality = VideoQualityNamed(*video_quality);
    if (!quality) {
      return "--video-quality: " + Quoted(*video_quality) + " is not " + VideoQualityNames();
    }
    options.video_quality = *quality;
  }
  if (options.video_path) {
    if (std::string refusal = CheckVideoShape(outputs, options); !refusal.empty()) return refusal;
  } else if (outputs.video_size) {
    return "--video-size is for --video";
  }
  // Comes last because it compares all the places stored above. The flag is passed along because
  // screenshot_dir in the options holds a directory even when none was given.
  return CheckOutputPaths(options, outputs.screenshot_dir.has_value());
}

namespace {

// One end of --dump-frames: a bare number or one with `f` is a frame, one with `s` seconds of
// virtual time, read as --keys and --start-at read them (the first frame handed over at or
// after that time).
TimeText ParseFrameBound(std::string_view text, std::uint64_t& frame) {
  if (!text.empty() && text.back() == 's') {
    const std::string_view seconds = text.substr(0, text.size() - 1);
    // Without the test for f, "140fs" would lose its s and be read as frame 140.
    if (seconds.empty() || seconds.back() == 'f') return TimeText::kMalformed;
    return ParseVirtualTime(seconds, frame);
  }
  if (!text.empty() && text.back() == 'f') return ParseVirtualTime(text, frame);
  // ParseVirtualTime takes a bare number as seconds, so 700 is handed over as "700f" to mean a
  // frame.
  return ParseVirtualTime(std::string(text) + "f", frame);
}

}  // namespace

std::string CheckOutputFrames(const OutputValues& outputs, HostOptions& options) {
  if (!outputs.frame_range) return {};
  const std::string& range = *outputs.frame_range;
  const std::string head = "--dump-frames: " + Quoted(range);
  const std::string_view all(range);
  const std::size_t dash = all.find('-');
  const std::string_view first_text = all.substr(0, dash);
  const std::string_view last_text =
      dash == std::string_view::npos ? std::string_view() : all.substr(dash + 1);
  // "700-" has a dash and nothing after it, so frames.last keeps the value it had; "700" has no
  // dash and is not an open range.
  const bool open_end = dash != std::string_view::npos && last_text.empty();
  FrameRange& frames = options.output_frames;
  // These starting values decide the cases that are not parsed: a text without a dash stays
  // malformed, and an open end counts as good.
  TimeText first = TimeText::kMalformed, last = TimeText::kOk;
  if (dash != std::string_view::npos) {
    first = ParseFrameBound(first_text, frames.first);
    if (!open_end) last = ParseFrameBound(last_text, frames.last);
  }
  // The ends are compared only when both were parsed; an end that was refused or left open gives
  // no number to compare. Equal ends pass, so 700-700 selects a single frame.
  if (first == TimeText::kMalformed || last == TimeText::kMalformed ||
      (first == TimeText::kOk && last == TimeText::kOk && !open_end &&
       frames.first > frames.last)) {
    return head + " is not A-B (or A-) with A <= B, each a frame (700 or 700f) or seconds (10s)";
  }
  // Reached only when neither end is malformed, so a range with one unreadable end and one too
  // late is refused for its form.
  if (first == TimeText::kTooLate || last == TimeText::kTooLate) {
    return head + " goes past frame " + std::to_string(kLastFrame) + ", the last a run can reach";
  }
  return {};
}

}  // namespace host
