#include "host/outputs/video_export.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "host/outputs/output_directory.h"
#include "host/outputs/whole_file.h"
#include "host/picture/frame_rgb.h"
#include "host/picture/nearest_scale.h"
#include "host/run/option_values.h"

extern char** environ;

namespace host {

VideoExport::~VideoExport() {
  Abandon();
  if (log_ >= 0) ::close(log_);
}

std::string VideoExport::Open(const std::filesystem::path& path, FrameRange range,
                              VideoQuality quality, std::optional<VideoSize> size) {
  path_ = path;
  range_ = range;
  const std::optional<VideoContainer> container = VideoContainerFor(path);
  if (!container) return "--video: " + ShownPath(path) + " is not " + VideoContainerNames();
  size_ = size.value_or(DefaultVideoSize(*container, true));
  const std::optional<VideoEncoding> encoding = VideoEncodingFor(*container, quality, size_);
  if (!encoding) return VideoQualityRefusal(path, quality);
  feed_ = encoding->feed;
  if (auto error = MakeParentDirectory(path, "--video"); !error.empty()) return error;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return "cannot write " + ShownPath(path) + ": it is a directory";
  }
  partial_ = path.parent_path() / (path.stem().string() + ".partial" + path.extension().string());

  log_ = ::memfd_create("ffmpeg-log", MFD_CLOEXEC);
  if (log_ < 0) return std::string("--video: ") + std::strerror(errno);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::string("--video: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log_, STDERR_FILENO);
  // The encoder is the host's to finish: in a process group of its own, Ctrl+C at the terminal
  // and a signal to the whole group reach only the host, which then ends the stream cleanly.
  // It gets the default dispositions back (the host ignores SIGPIPE) and nothing blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(
      &attributes,
      static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));

  const bool scaled = feed_ != VideoFeed::kRgb320x200;
  std::vector<std::string> args = {
      "ffmpeg",
      "-nostdin",
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      // ffmpeg reports a failed trailer or close (a full disk at the very end) and still exits
      // 0 unless told that errors are fatal; a file without its index must not take the name.
      "-xerror",
      "-f",
      "rawvideo",
      "-pix_fmt",
      feed_ == VideoFeed::kIndexedScaled ? "pal8" : "rgb24",
      "-s",
      scaled ? std::to_string(size_.width) + "x" + std::to_string(size_.height) : "320x200",
      "-framerate",
      encoding->input_rate,
      "-i",
      "pipe:0",
  };
  args.insert(args.end(), encoding->arguments.begin(), encoding->arguments.end());
  // The muxer named and the file: protocol given, a name is always a file name: never an
  // option ("-x.mp4") nor another protocol ("pipe:1.mkv").
  args.insert(args.end(), {"-f", std::string(container->muxer), "file:" + partial_.string()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int spawned = posix_spawnp(&child_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    child_ = -1;
    return spawned == ENOENT
               ? "--video needs ffmpeg, which is not installed"
               : std::string("--video: cannot start ffmpeg: ") + std::strerror(spawned);
  }
  pipe_ = fds[1];
  return {};
}

const std::vector<std::uint8_t>& VideoExport::FeedBytes(const platform::Frame& frame) {
  if (feed_ != VideoFeed::kIndexedScaled) {
    const auto rgb = FrameToRgb(frame);
    if (feed_ == VideoFeed::kRgbScaled) {
      ScaleNearest(rgb, 3, size_.width, size_.height, feed_bytes_);
    } else {
      feed_bytes_.assign(rgb.begin(), rgb.end());
    }
    return feed_bytes_;
  }
  // The picture's own palette indexes, then ffmpeg's palette: 256 entries of 0xAARRGGBB in the
  // machine's byte order. Text mode shows black, as in the other files.
  const bool graphics = frame.mode == platform::VideoMode::kGraphics320x200;
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    const platform::DacEntry& e = frame.palette[i];
    palette[i] = graphics ? 0xff000000u | std::uint32_t{platform::WidenDacComponent(e.red)} << 16 |
                                std::uint32_t{platform::WidenDacComponent(e.green)} << 8 |
                                platform::WidenDacComponent(e.blue)
                          : 0xff000000u;
  }
  // Each colour by the first index that has it. ffmpeg's GIF encoder (seen in 5.1) shows some
  // pixels of a colour that two entries hold in another colour; the fire's palette and every
  // fade have such pairs. No pixel changes its colour by this.
  std::array<std::uint8_t, 256> first_with_colour{};
  for (std::size_t i = 0; i < 256; ++i) {
    std::size_t first = 0;
    while (palette[first] != palette[i]) ++first;
    first_with_colour[i] = static_cast<std::uint8_t>(first);
  }
  indexes_.assign(platform::kVisibleBytes, 0);
  if (graphics) {
    for (std::size_t i = 0; i < platform::kVisibleBytes; ++i) {
      indexes_[i] = first_with_colour[frame.video_memory[i]];
    }
  }
  ScaleNearest(indexes_, 1, size_.width, size_.height, feed_bytes_);
  const std::size_t at = feed_bytes_.size();
  feed_bytes_.resize(at + sizeof palette);
  std::memcpy(feed_bytes_.data() + at, palette.data(), sizeof palette);
  return feed_bytes_;
}

std::string VideoExport::Write(const platform::Frame& frame) {
  if (pipe_ < 0 || !frame.at_retrace || !range_.Contains(frame.number)) return {};
  const std::uint64_t in_range = frames_in_range_++;
  if (feed_ == VideoFeed::kIndexedScaled) {
    // A GIF plays at 50 frames a second: only the frames that begin one of its frames go.
    if (in_range != GifSourceFrame(next_gif_frame_)) return {};
    ++next_gif_frame_;
  }
  const std::vector<std::uint8_t>& bytes = FeedBytes(frame);
  std::size_t sent = 0;
  if (WriteFully(pipe_, bytes.data(), bytes.size(), sent) != 0) {
    // ffmpeg stopped reading because it is ending: its last word is written by its end.
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 200 && (ended = ::waitpid(child_, &status, WNOHANG)) == 0;
         ++waited) {
      ::usleep(10'000);
    }
    const std::string said = FfmpegLastLine();
    if (ended == child_) {
      // Gone and waited for: its number may be another process's now.
      child_ = -1;
      std::error_code ec;
      std::filesystem::remove(partial_, ec);
    }
    Abandon();
    return "cannot write " + ShownPath(path_) + ": " +
           (said.empty() ? "ffmpeg stopped reading" : "ffmpeg: " + said);
  }
  ++frames_;
  return {};
}

std::string VideoExport::Close() {
  if (child_ < 0) return {};
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  std::error_code ec;
  if (frames_ == 0) {
    std::filesystem::remove(partial_, ec);
    note_ = "no frame reached --video, so " + ShownPath(path_) + " was not made";
    return {};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::remove(partial_, ec);
    const std::string said = FfmpegLastLine();
    return "cannot write " + ShownPath(path_) + ": " +
           (said.empty() ? "ffmpeg failed" : "ffmpeg: " + said);
  }
  std::filesystem::rename(partial_, path_, ec);
  if (ec) {
    const std::string reason = ec.message();
    std::filesystem::remove(partial_, ec);
    return "cannot write " + ShownPath(path_) + ": " + reason;
  }
  return {};
}

std::string VideoExport::FfmpegLastLine() const {
  if (log_ < 0) return {};
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(log_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
    // Only the end matters; a chatty encoder must not fill our memory.
    if (text.size() > 64 * 1024) text.erase(0, text.size() - 4096);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t start = text.find_last_of("\r\n");
  std::string line = start == std::string::npos ? text : text.substr(start + 1);
  // ffmpeg names the file it was writing; the user knows it by the name they gave.
  for (const std::string& name : {"file:" + partial_.string(), partial_.string()}) {
    for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at)) {
      line.replace(at, name.size(), path_.string());
      at += path_.string().size();
    }
  }
  bool cut = false;
  line = Escaped(line, 200, cut);
  return cut ? line + "..." : line;
}

void VideoExport::Abandon() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    std::error_code ec;
    std::filesystem::remove(partial_, ec);
  }
}

}  // namespace host
