#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/cli/option_groups.h"
#include "host/cli/option_values.h"
#include "host/outputs/video_container.h"

namespace host {

std::vector<OptionEntry> OutputOptionEntries(OutputValues& outputs) {
  return {
      Value("--dump", "DIR", outputs.dump_dir,
            "Write each frame to DIR/NNNNNN.vga (65,536 bytes of video memory, then 768 of DAC) "
            "and DIR/index.tsv"),
      Value("--png", "DIR", outputs.png_dir, "Write each frame to DIR/NNNNNN.png (320 x 200)"),
      Value("--video", "FILE", outputs.video_path,
            "Record the frames to FILE with ffmpeg (1280 x 960, 4:3, 70.086 frames a second); "
            "FILE's ending says the kind: " +
                VideoContainerNames()),
      Value("--video-quality", "Q", outputs.video_quality,
            "How --video encodes: " + VideoQualityNames() + " (default good)"),
      Value("--events", "FILE", outputs.events_path,
            "Write a row of each frame's events to FILE (tab-separated): the machine's counts "
            "of video memory, DAC and port use, waits, and the time worked and waited"),
      Value("--dump-frames", "A-B", outputs.frame_range,
            "Limit --dump, --png, --video and --events to frames A to B (A- for open)"),
      Value("--record-keys", "FILE", outputs.record_keys,
            "Live: write every key event of the run, with its frame, to FILE when the run ends, "
            "for --keys @FILE to replay the run exactly"),
      Value("--screenshots", "DIR", outputs.screenshot_dir,
            "Window: directory for the screenshots of Ctrl+F12 (default: the current one)"),
  };
}

std::string CheckOutputFiles(const OutputValues& outputs, HostOptions& options) {
  const std::pair<const char*, const std::optional<std::string>*> directories[] = {
      {"--dump", &outputs.dump_dir},
      {"--png", &outputs.png_dir},
      {"--screenshots", &outputs.screenshot_dir}};
  for (const auto& [option, dir] : directories) {
    if (*dir && (*dir)->empty()) return std::string(option) + ": empty directory name";
  }
  if (outputs.dump_dir) options.dump_dir = *outputs.dump_dir;
  if (const auto& record_keys = outputs.record_keys) {
    if (record_keys->empty()) return "--record-keys: empty file name";
    if (options.headless) {
      return "--record-keys records what is typed in a live run; --headless has no keys to record";
    }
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
  if (const auto& video_quality = outputs.video_quality) {
    const auto quality = VideoQualityNamed(*video_quality);
    if (!quality) {
      return "--video-quality: " + Quoted(*video_quality) + " is not " + VideoQualityNames();
    }
    options.video_quality = *quality;
  }
  if (options.video_path) {
    if (std::string refusal = VideoQualityRefusal(*options.video_path, options.video_quality);
        !refusal.empty()) {
      return refusal;
    }
  }
  return CheckOutputPaths(options, outputs.screenshot_dir.has_value());
}

std::string CheckOutputFrames(const OutputValues& outputs, HostOptions& options) {
  if (!outputs.frame_range) return {};
  const std::string& range = *outputs.frame_range;
  const std::string head = "--dump-frames: " + Quoted(range);
  const std::size_t dash = range.find('-');
  const std::string_view all(range);
  NumberText first = NumberText::kNotANumber, last = NumberText::kOk;
  if (dash != std::string::npos) {
    first = ParseWholeNumber(all.substr(0, dash), options.output_frames.first);
    if (dash + 1 < all.size())
      last = ParseWholeNumber(all.substr(dash + 1), options.output_frames.last);
  }
  const auto bad = [](NumberText n) {
    return n == NumberText::kNotANumber || n == NumberText::kNegative;
  };
  if (bad(first) || bad(last) ||
      (first == NumberText::kOk && last == NumberText::kOk &&
       options.output_frames.first > options.output_frames.last)) {
    return head + " is not A-B (or A-) with A <= B";
  }
  const bool open_end = dash + 1 == all.size();
  if (first == NumberText::kTooLarge || last == NumberText::kTooLarge ||
      options.output_frames.first > kLastFrame ||
      (!open_end && options.output_frames.last > kLastFrame)) {
    return head + " goes past frame " + std::to_string(kLastFrame) + ", the last a run can reach";
  }
  return {};
}

}  // namespace host
