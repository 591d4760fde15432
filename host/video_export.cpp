/*
 * Pipes raw RGB frames into an ffmpeg child process, which encodes them to a partial file beside
 * the target. Open starts the child, Write feeds it, and Close ends the input, waits, and renames
 * the file if ffmpeg succeeded. Abandon stops the child and removes the partial file instead; a
 * failed write and the destructor both go there. Close and Abandon leave pipe_ and child_ at -1,
 * so a later call to either does nothing.
 */
#include "host/video_export.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <vector>

#include "host/png_writer.h"

extern char** environ;

namespace host {

namespace {

// H.264 at a quality where the hard pixel edges survive; VP9 for the web's own container.
constexpr VideoContainer kContainers[] = {
    {".mp4", "mp4", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".mkv", "matroska", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".mov", "mov", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".webm", "webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 20 -b:v 0"},
};

// A pipe may take only part of the buffer, so the rest is sent again from where it stopped. The
// pipe is blocking: when it is full, the caller waits for ffmpeg.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const VideoContainer& container : kContainers) {
    if (container.extension == extension) return container;
  }
  return std::nullopt;
}

std::string VideoContainerNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kContainers); ++i) {
    if (i > 0) names += i + 1 == std::size(kContainers) ? " or " : ", ";
    names += kContainers[i].extension.substr(1);
  }
  return names;
}

VideoExport::~VideoExport() {
  Abandon();
}

std::string VideoExport::Open(const std::filesystem::path& path, FrameRange range) {
  path_ = path;
  range_ = range;
  // "out/clip.mp4" becomes "out/clip.partial.mp4": the same directory keeps the final rename on
  // one file system, and ffmpeg picks the format from the kept extension.
  partial_ = path.parent_path() / (path.stem().string() + ".partial" + path.extension().string());
  // A reader that goes away must give write errors, not end the whole host.
  std::signal(SIGPIPE, SIG_IGN);

  int fds[2];
  // Without close-on-exec the child would inherit the write end of its own input and never see it
  // end. The copy made on standard input below does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::string("--video: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);

  const std::string output = partial_.string();
  // Order matters to ffmpeg: options before -i describe the raw input, those after it the output.
  std::vector<std::string> args = {
      "ffmpeg",
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "rawvideo",
      "-pix_fmt",
      "rgb24",
      "-s",
      "320x200",
      "-framerate",
      kRetraceRate,
      "-i",
      "pipe:0",
      // The 4:3 picture of the time, each pixel 1.2 times as tall as wide, with hard edges.
      "-vf",
      "scale=1280:960:flags=neighbor",
  };
  const std::string extension = path.extension().string();
  if (extension == ".mp4" || extension == ".mkv" || extension == ".mov") {
    for (const char* a :
         {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p"}) {
      args.emplace_back(a);
    }
  }
  args.push_back(output);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int spawned = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  // The child has its own read end. Ours must go, or writing after ffmpeg's death would fill the
  // pipe and hang rather than fail.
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

std::string VideoExport::Write(const platform::Frame& frame) {
  // A skipped frame counts as success.
  if (pipe_ < 0 || !frame.at_retrace || !range_.Contains(frame.number)) return {};
  // Raw video has no frame marks: ffmpeg cuts the stream every 320 x 200 x 3 = 192000 bytes.
  const auto rgb = FrameToRgb(frame);
  if (!WriteAll(pipe_, rgb.data(), rgb.size())) {
    Abandon();
    return "cannot write " + path_.string() + ": ffmpeg stopped reading";
  }
  return {};
}

// The pipe is closed before the wait, since ffmpeg finishes only at the end of its input.
std::string VideoExport::Close() {
  if (child_ < 0) return {};
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  std::error_code ec;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::remove(partial_, ec);
    return "cannot write " + path_.string() + ": ffmpeg failed";
  }
  // Only now is an earlier file at the target replaced.
  std::filesystem::rename(partial_, path_, ec);
  if (ec) return "cannot write " + path_.string() + ": " + ec.message();
  return {};
}

void VideoExport::Abandon() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  // The guard matters: kill with -1 would signal every process we may signal. The wait comes
  // before the removal, so that ffmpeg is no longer writing.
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
