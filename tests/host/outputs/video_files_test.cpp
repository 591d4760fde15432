// The video files as other people's players show them: each kind and quality of a cheerfire run
// (the fire is the hardest picture the programs make) decoded by ffmpeg and by mpv, chosen
// frames against the frame's own PNG, in one table; and the timing GIF and APNG keep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cheerfire/cheerfire.h"
#include "host/host.h"
#include "host/run/video_container.h"
#include "tests/support/screenshot_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Shot;

constexpr int kFrames = 106;  // 1.5 s
constexpr double kFrameSeconds = 1796.0 / 125875.0;

int RunCheerfire(std::vector<std::string> args) {
  args.insert(args.begin(), {"cheerfire", "--headless", "--time", "12:00:00", "--frames",
                             std::to_string(kFrames)});
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  testing::internal::CaptureStderr();
  const int code = host::RunHostedProgram({"cheerfire", "test", &cheerfire::Run},
                                          static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStderr();
  return code;
}

std::string CommandOutput(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, got);
    }
    ::pclose(pipe);
  }
  return text;
}

// The PNG of frame `frame` scaled to `width` x `height` as the file's kind scales it: by the
// pixel under each output pixel's centre (ffmpeg's, for the H.264 and VP9 kinds) or under its
// top left corner (ours, for GIF and APNG).
Shot Reference(const fs::path& png_dir, int frame, int width, int height, bool corner) {
  char name[16];
  std::snprintf(name, sizeof name, "%06d.png", frame);
  Shot source;
  EXPECT_TRUE(testing_support::ReadPng((png_dir / name).c_str(), source)) << name;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  Shot scaled{width, height, std::vector<std::uint8_t>(3 * w * h)};
  if (source.rgb.empty()) return scaled;
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t sy = corner ? y * 200 / h : (2 * y + 1) * 200 / (2 * h);
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t sx = corner ? x * 320 / w : (2 * x + 1) * 320 / (2 * w);
      for (std::size_t c = 0; c < 3; ++c) {
        scaled.rgb[3 * (y * w + x) + c] = source.rgb[3 * (sy * 320 + sx) + c];
      }
    }
  }
  return scaled;
}

double MeanError(const Shot& shown, const Shot& reference) {
  if (shown.width != reference.width || shown.height != reference.height) {
    ADD_FAILURE() << "shown " << shown.width << "x" << shown.height << ", expected "
                  << reference.width << "x" << reference.height;
    return 255;
  }
  double sum = 0;
  for (std::size_t i = 0; i < shown.rgb.size(); ++i) {
    sum += std::abs(int{shown.rgb[i]} - int{reference.rgb[i]});
  }
  return sum / static_cast<double>(shown.rgb.size());
}

// Frame `frame` of the file as ffmpeg converts it to RGB, by the file's own colour tags.
Shot FfmpegFrame(const fs::path& video, int frame, int width, int height) {
  const std::string raw = CommandOutput(
      "ffmpeg -nostdin -v error -i '" + video.string() + "' -vf 'select=eq(n\\," +
      std::to_string(frame) + ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  return {width, height, std::vector<std::uint8_t>(raw.begin(), raw.end())};
}

// The picture mpv shows at `seconds`, as its screenshot writer gives it.
Shot MpvFrame(const fs::path& video, double seconds, const fs::path& dir) {
  fs::remove_all(dir);
  std::ostringstream command;
  command.precision(9);
  command << "mpv --no-config --really-quiet --ao=null --vo=image --vo-image-format=png "
          << "--vo-image-outdir='" << dir.string()
          << "' --hr-seek=yes --frames=1 --start=" << seconds << " '" << video.string()
          << "' </dev/null";
  EXPECT_EQ(std::system(command.str().c_str()), 0) << command.str();
  Shot shot;
  EXPECT_TRUE(testing_support::ReadPng((dir / "00000001.png").c_str(), shot)) << video;
  return shot;
}

struct ApngDelay {
  std::uint64_t numerator;
  std::uint64_t denominator;
};

// Each frame's delay as the APNG's frame control chunks hold it.
std::vector<ApngDelay> ApngDelays(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto number = [&](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  std::vector<ApngDelay> delays;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint64_t length = number(at, 4);
    if (bytes.compare(at + 4, 4, "fcTL") == 0 && length == 26) {
      // sequence, width, height, x, y (4 bytes each), then the delay's two 2-byte halves
      delays.push_back({number(at + 8 + 20, 2), number(at + 8 + 22, 2)});
    }
    at += 12 + length;
  }
  return delays;
}

class VideoFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("vga-video-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(VideoFiles, EveryKindShowsThePicturesColoursInFfmpegAndMpv) {
  ASSERT_EQ(RunCheerfire({"--png", (dir_ / "png").string()}), 0);
  struct Case {
    const char* name;
    const char* quality;     // null: the default
    double most_mean_error;  // 0: exact
  };
  // The lossy kinds within a rounding of the picture, the sharing one a little further; the
  // lossless and 256-colour kinds exactly.
  const Case cases[] = {
      {"draft.mp4", "draft", 2.5},     {"good.mp4", nullptr, 2.5},
      {"best.mp4", "best", 2.5},       {"share.mp4", "share", 4.0},
      {"good.mov", nullptr, 2.5},      {"good.mkv", nullptr, 2.5},
      {"draft.webm", "draft", 2.5},    {"good.webm", nullptr, 2.5},
      {"best.webm", "best", 2.5},      {"share.webm", "share", 4.0},
      {"lossless.mkv", "lossless", 0}, {"lossless.webm", "lossless", 0},
      {"clip.gif", nullptr, 0},        {"clip.apng", nullptr, 0},
  };
  std::ostringstream table;
  table << "file            frame  ffmpeg  mpv   (mean error of 255 against the PNG)\n";
  for (const Case& c : cases) {
    const fs::path video = dir_ / c.name;
    std::vector<std::string> args = {"--video", video.string()};
    if (c.quality) args.insert(args.end(), {"--video-quality", c.quality});
    ASSERT_EQ(RunCheerfire(args), 0) << c.name;
    const host::VideoContainer kind = *host::VideoContainerFor(video);
    const host::VideoSize size = host::DefaultVideoSize(kind, true);
    const bool gif = kind.codec == host::VideoCodec::kGif;
    // The file's frames p and the run's s they show: a GIF's 50 a second are fewer.
    for (const int shown : {gif ? 25 : 35, gif ? 70 : 100}) {
      const int source =
          gif ? static_cast<int>(host::GifSourceFrame(static_cast<std::uint64_t>(shown))) : shown;
      const Shot reference = Reference(dir_ / "png", source, size.width, size.height, kind.Exact());
      const double period = gif ? 1.0 / host::kGifFramesPerSecond : kFrameSeconds;
      const double by_ffmpeg =
          MeanError(FfmpegFrame(video, shown, size.width, size.height), reference);
      // Into the frame's time by a third of it; mpv puts a GIF's frames earlier than their
      // delays say, so there it seeks to the frame's start.
      const double into = gif ? 0.0 : 0.3;
      const double by_mpv =
          MeanError(MpvFrame(video, (shown + into) * period, dir_ / "mpv"), reference);
      char row[120];
      std::snprintf(row, sizeof row, "%-15s %5d  %6.2f  %5.2f\n", c.name, source, by_ffmpeg,
                    by_mpv);
      table << row;
      EXPECT_LE(by_ffmpeg, c.most_mean_error) << c.name << " frame " << source << " in ffmpeg";
      EXPECT_LE(by_mpv, c.most_mean_error) << c.name << " frame " << source << " in mpv";
    }
    // A lossy file says how it was made, so that no player has to guess; a WebM is VP9's
    // profile 0, which every browser and hardware decoder plays.
    if (c.most_mean_error > 0) {
      const bool vp9 = kind.codec == host::VideoCodec::kVp9;
      EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" +
                              std::string(vp9 ? "profile," : "") +
                              "pix_fmt,color_space,color_primaries,color_transfer,color_range "
                              "-of csv=p=0 '" +
                              video.string() + "'"),
                std::string(vp9 ? "Profile 0," : "") + "yuv420p,tv,bt709,bt709,bt709\n")
          << c.name;
    }
    fs::remove(video);
  }
  std::cout << table.str();
}

// Every frame of a GIF and an APNG is its PNG exactly, at the rate each keeps.
TEST_F(VideoFiles, GifAndApngHoldEveryFrameExactlyAtTheirRates) {
  // The fade at the end changes only the palette, frame after frame: the hardest case for a
  // GIF, whose frames keep their indexes while their colours change.
  ASSERT_EQ(RunCheerfire({"--png", (dir_ / "png").string(), "--keys", "esc@40f"}), 0);
  for (const char* name : {"clip.gif", "clip.apng"}) {
    const fs::path video = dir_ / name;
    ASSERT_EQ(RunCheerfire({"--keys", "esc@40f", "--video", video.string(), "--video-size",
                            "320x240", "--dump-frames", "30-"}),
              0);
    const bool gif = host::VideoContainerFor(video)->codec == host::VideoCodec::kGif;
    const std::string raw = CommandOutput("ffmpeg -nostdin -v error -i '" + video.string() +
                                          "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    constexpr std::size_t kBytes = 320 * 240 * 3;
    const int clip_frames = kFrames - 30;
    int expected_frames = clip_frames;
    if (gif) {
      expected_frames = 0;
      while (host::GifSourceFrame(static_cast<std::uint64_t>(expected_frames)) <
             static_cast<std::uint64_t>(clip_frames)) {
        ++expected_frames;
      }
    }
    ASSERT_EQ(raw.size(), kBytes * static_cast<std::size_t>(expected_frames)) << name;
    int differing_frames = 0;
    for (int n = 0; n < expected_frames; ++n) {
      const int source =
          30 + (gif ? static_cast<int>(host::GifSourceFrame(static_cast<std::uint64_t>(n))) : n);
      const Shot reference = Reference(dir_ / "png", source, 320, 240, true);
      differing_frames += !std::equal(
          reference.rgb.begin(), reference.rgb.end(),
          raw.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n) * kBytes),
          [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    }
    EXPECT_EQ(differing_frames, 0) << name;
    if (gif) {
      // 2/100 s a frame, the shortest delay browsers keep.
      const std::string durations = CommandOutput(
          "ffprobe -v error -select_streams v:0 -show_entries packet=duration_time -of csv=p=0 '" +
          video.string() + "'");
      std::string expected;
      for (int n = 0; n < expected_frames; ++n) expected += "0.020000\n";
      EXPECT_EQ(durations, expected);
    } else {
      // The retrace rate exactly at every fifth frame: 1796 ticks of 1/25175 s for five.
      const std::vector<ApngDelay> delays = ApngDelays(video);
      ASSERT_EQ(delays.size(), static_cast<std::size_t>(expected_frames));
      std::uint64_t ticks = 0;
      for (std::size_t n = 0; n < delays.size(); ++n) {
        ASSERT_EQ(25175 % delays[n].denominator, 0u) << n;
        ticks += delays[n].numerator * (25175 / delays[n].denominator);
        if ((n + 1) % 5 == 0) {
          EXPECT_EQ(ticks, (n + 1) / 5 * 1796) << "after frame " << n;
        }
      }
    }
  }
}

}  // namespace
