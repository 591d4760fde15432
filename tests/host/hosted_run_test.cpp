// The host around a small program of the tests' own: outputs, limits, keys and endings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/host.h"
#include "host/outputs/frame_outputs.h"
#include "host/picture/frame_rgb.h"

namespace {

namespace fs = std::filesystem;

// Paints row n of the screen and DAC entry n in frame n; Esc at a test ends it with code 7
// in text mode.
void StripeProgram(platform::Machine& pc) {
  pc.SetVideoMode(0x13);
  std::vector<std::uint8_t> row(320);
  // n wraps from 255 to 0 and the loop has no end of its own: a run stops through Esc or through
  // the host's frame limit, which has to end it from outside.
  for (std::uint8_t n = 0;; ++n) {
    std::fill(row.begin(), row.end(), n);
    // n % 200 keeps the row on the 200-line screen: the highest offset is 320 * 199 = 63,680,
    // which fits 16 bits. At n = 200 row 0 is painted again, in colour 200.
    pc.MoveBytes(row, static_cast<std::uint16_t>(320 * (n % 200)));
    // Green counts down while red counts up, so the two cannot be mixed up in a dump: entry 3 gets
    // 63 - 3 = 60, the byte the first test looks for.
    pc.SetDacEntry(n, n, static_cast<std::uint8_t>(63 - n % 64), 0);
    // The wait follows the painting, so frame n shows row n and entry n. The key test follows the
    // wait, so a key that arrives with frame n is seen before row n + 1 is painted.
    pc.WaitRetraceStart();
    if (pc.ReadScanCode() == 0x01) {
      // Set before the exit, so that the last picture the host takes is in text mode; the exit
      // test expects its index line to end in 03.
      pc.SetVideoMode(0x03);
      pc.ExitProgram(7);
    }
  }
}

struct Outcome {
  int exit_code;
  std::string err;
};

// args is taken by value, so the name can be put in front and the strings that argv points into
// live until the run is over. The run's end comes back as a return value, so one test can run the
// host several times.
Outcome RunStripes(std::vector<std::string> args) {
  args.insert(args.begin(), "stripes");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  // GoogleTest holds one capture of stderr at a time, so each start needs its GetCapturedStderr; a
  // return between the two would break the next run's capture.
  testing::internal::CaptureStderr();
  const int code = host::RunHostedProgram({"stripes", "Test stripes", &StripeProgram},
                                          static_cast<int>(argv.size()), argv.data());
  return {code, testing::internal::GetCapturedStderr()};
}

// Line ends at the close of the text are skipped first. For "a\nbc\n" end is 3 and start is 1,
// which gives "bc". With a single line start is npos, and end - start wraps round to end + 1, the
// whole line's length.
std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  const std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// A file that cannot be opened gives an empty vector and no error, so a test that must have
// content checks the size.
std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// getline drops the line ends, and one at the close of the file adds no empty entry, so the count
// is the header plus one for each record.
std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Gives each test a directory of its own, named by process and test so that parallel runs do not
// meet. SetUp clears the path but does not create it: a test that puts files there, or lists it
// directly, creates it first, while the others leave that to the host.
class HostedRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("vga-host-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  // Runs after a failed ASSERT too, so a test that stops halfway still leaves no files.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HostedRun, AFrameLimitStopsTheRunWithCode0AndDumpsEveryFrame) {
  const Outcome outcome =
      RunStripes({"--headless", "--frames", "10", "--dump", (dir_ / "d").string()});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(LastLine(outcome.err),
            "stripes: stopped by the host after 10 frames (0.143 s of virtual time)");
  for (std::uint64_t n = 0; n < 10; ++n) {
    // 65,536 bytes of video memory and 256 palette entries of 3 bytes make 66,304.
    EXPECT_EQ(fs::file_size(dir_ / "d" / host::FrameFileName(n, "vga")), 66'304u) << n;
  }
  // Ten frames are numbered 0 to 9, so a file for 10 would mean that the limit came one frame
  // late.
  EXPECT_FALSE(fs::exists(dir_ / "d" / host::FrameFileName(10, "vga")));
  const auto index = Lines(dir_ / "d" / "index.tsv");
  ASSERT_EQ(index.size(), 11u);
  EXPECT_EQ(index[0], "frame\ttime_us\tmode");
  // Frame 0 carries the time at the end of the first retrace period, 1796/125875 s or 14,268
  // microseconds; ten of them give the 0.143 s of the end line.
  EXPECT_EQ(index[1], "0\t14268\t13");
  // Frame 3 shows rows 0-3 painted and DAC entry 3 as the program set it.
  const auto frame3 = ReadAll(dir_ / "d" / host::FrameFileName(3, "vga"));
  EXPECT_EQ(frame3[320 * 3 + 5], 3);
  EXPECT_EQ(frame3[320 * 4 + 5], 0);
  // The palette follows the 65,536 bytes of memory, three bytes an entry, so this is the green of
  // entry 3.
  EXPECT_EQ(frame3[65'536 + 3 * 3 + 1], 60);
}

TEST_F(HostedRun, TheProgramsExitEndsTheRunWithItsCodeAndALastPicture) {
  const Outcome outcome =
      RunStripes({"--headless", "--keys", "esc@5f", "--dump", (dir_ / "d").string()});
  EXPECT_EQ(outcome.exit_code, 7);
  EXPECT_EQ(
      LastLine(outcome.err).rfind("stripes: the program exited with code 7 after 6 frames", 0), 0u)
      << outcome.err;
  const auto index = Lines(dir_ / "d" / "index.tsv");
  // Esc entered with frame 5, the program saw it at its next test: frames 0-5, then the last
  // picture, in text mode, as frame 6.
  ASSERT_EQ(index.size(), 1u + 6u + 1u);
  EXPECT_EQ(index.back().substr(0, 2), "6\t");
  EXPECT_EQ(index.back().substr(index.back().size() - 2), "03");
  // The text-mode picture has the same size as the graphics ones, so a reader of dumps needs no
  // second layout.
  EXPECT_EQ(fs::file_size(dir_ / "d" / host::FrameFileName(6, "vga")), 66'304u);
}

TEST_F(HostedRun, TheSameRunTwiceGivesTheSameBytes) {
  for (const char* name : {"a", "b"}) {
    RunStripes({"--headless", "--frames", "30", "--keys", "esc@20f", "--dump",
                (dir_ / name).string(), "--png", (dir_ / name / "png").string()});
  }
  // Esc comes with frame 20, so the frames are 0 to 20 and the last picture is 21; the limit of 30
  // is not reached.
  for (std::uint64_t n = 0; n <= 21; ++n) {
    EXPECT_EQ(ReadAll(dir_ / "a" / host::FrameFileName(n, "vga")),
              ReadAll(dir_ / "b" / host::FrameFileName(n, "vga")))
        << n;
    EXPECT_EQ(ReadAll(dir_ / "a" / "png" / host::FrameFileName(n, "png")),
              ReadAll(dir_ / "b" / "png" / host::FrameFileName(n, "png")))
        << n;
  }
  EXPECT_EQ(ReadAll(dir_ / "a" / "index.tsv"), ReadAll(dir_ / "b" / "index.tsv"));
}

TEST_F(HostedRun, PngFramesAre320By200AndTheRangeLimitsTheFrameOutputs) {
  // Eight frames run but three are selected, both ends included, and the range applies to the
  // dump, the PNGs and the events alike.
  RunStripes({"--headless", "--frames", "8", "--dump", (dir_ / "d").string(), "--png",
              (dir_ / "p").string(), "--events", (dir_ / "events.tsv").string(), "--dump-frames",
              "3-5"});
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir_ / "p")) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  // The names keep the frame numbers of the run instead of starting again at 0. The list is sorted
  // first because a directory is read in no fixed order.
  EXPECT_EQ(written, (std::vector<std::string>{"000003.png", "000004.png", "000005.png"}));
  EXPECT_EQ(Lines(dir_ / "d" / "index.tsv").size(), 4u);
  const auto events = Lines(dir_ / "events.tsv");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].substr(0, 2), "3\t");
  EXPECT_EQ(events[3].substr(0, 2), "5\t");
  const auto png = ReadAll(dir_ / "p" / "000004.png");
  // The reads below reach byte 23: the signature takes 8 bytes, the first chunk's length and type
  // another 8, then come width at 16 and height at 20.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // PNG stores its numbers with the high byte first: 00 00 01 40 is 256 + 64 = 320. The cast to an
  // unsigned byte keeps a char above 127 from turning negative.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(png[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(png[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(png[at + 2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(png[at + 3])};
  };
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

// A command that cannot be started, or prints nothing, gives an empty string, so a machine without
// ffprobe fails the comparison with the expected text. Only standard output is collected.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

// Sorted, so that callers can compare with a fixed list. The directory must exist, or the iterator
// throws.
std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HostedRun, VideoHoldsEveryFrameAtTheRetraceRate) {
  fs::create_directories(dir_);
  // Matroska and WebM keep time in milliseconds, so their rate reads as the nearest fraction.
  const std::pair<const char*, const char*> kinds[] = {
      {"run.mp4", "h264,1280,960,125875/1796,35\n"},
      {"run.mov", "h264,1280,960,125875/1796,35\n"},
      {"run.mkv", "h264,1280,960,23549/336,35\n"},
      {"run.webm", "vp9,1280,960,23549/336,35\n"},
  };
  for (const auto& [name, expected] : kinds) {
    const fs::path video = dir_ / name;
    const Outcome outcome = RunStripes({"--headless", "--frames", "35", "--video", video.string()});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    // With -count_frames ffprobe decodes the stream and counts what it gets, so the 35 at the end
    // of the line is frames that really decode, not a number taken from the header.
    const std::string probe = CommandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
        video.string() + "'");
    EXPECT_EQ(probe, expected) << name;
  }
  // The full listing also shows that no temporary file stays beside the finished videos.
  EXPECT_EQ(FileNames(dir_),
            (std::vector<std::string>{"run.mkv", "run.mov", "run.mp4", "run.webm"}));
}

TEST_F(HostedRun, AVideoThatCannotBeMadeLeavesNothingBehind) {
  // This makes a directory with a video's name, which is what the first case runs into; the plain
  // file made next stands where the second case needs a directory.
  fs::create_directories(dir_ / "taken.mp4");
  std::ofstream(dir_ / "file") << "x";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string said;
  };
  // Code 2 is a refused command line and code 1 an output that could not be made. A range that
  // selects nothing is no failure: the run ends with 0 and just says so.
  const Case cases[] = {
      // Refused with the command line: a file renamed into place would replace what is there.
      {{"--video", (dir_ / "taken.mp4").string()}, 2, "taken.mp4 exists and is not a plain file"},
      {{"--video", (dir_ / "file" / "run.mp4").string()}, 1, "cannot create --video directory"},
      // No frame selected: no stream-less file at the final name.
      {{"--dump-frames", "100-", "--video", (dir_ / "none.mp4").string()},
       0,
       "no frame reached --video"},
  };
  for (const Case& c : cases) {
    // Five frames are 0 to 4, so the range "100-" of the last case selects none.
    std::vector<std::string> args = {"--headless", "--frames", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunStripes(args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    EXPECT_NE(LastLine(outcome.err).find(c.said), std::string::npos) << outcome.err;
    // Checked after each case, so the one that left something behind is the one named.
    EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"file", "taken.mp4"})) << c.said;
  }
}

// Frames handed to the video directly, as the host hands them over: n single-pixel colours
// that change at every pixel and every frame, the hardest case for keeping edges.
class VideoFrames {
 public:
  explicit VideoFrames(std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
      auto& memory = memories_.emplace_back();
      for (std::size_t i = 0; i < platform::kVisibleBytes; ++i) {
        const std::size_t x = i % 320, y = i / 320;
        // Pixel 323 is x = 3, y = 1: 21 + 13 + (3 ^ 1) = 36 in frame 0, and 29 more, 65, in frame
        // 1.
        memory[i] = static_cast<std::uint8_t>((x * 7 + y * 13 + n * 29 + (x ^ y)) % 256);
      }
      auto& palette = palettes_.emplace_back();
      for (std::size_t e = 0; e < 256; ++e) {
        // Each colour part stays within 0 to 63, the range of a VGA DAC. 63 - e goes below zero
        // from e = 64 on, but the unsigned wrap is by a multiple of 64, so the remainder still
        // counts down: e = 64 in frame 0 gives 63.
        palette[e] = {static_cast<std::uint8_t>((e * 5 + n) % 64),
                      static_cast<std::uint8_t>((e * 11) % 64),
                      static_cast<std::uint8_t>((63 - e + 3 * n) % 64)};
      }
    }
  }
  std::size_t size() const { return memories_.size(); }
  platform::Frame operator[](std::size_t n) const {
    return {n,    0,      platform::VideoMode::kGraphics320x200, memories_[n], palettes_[n], n,
            true, nullptr};
  }

 private:
  std::vector<platform::VideoBytes> memories_;
  std::vector<platform::Palette> palettes_;
};

// Open, Write for each frame, then Close, stopping at the first that returns a message. An empty
// result therefore means that Close, too, went through.
std::string MakeVideo(const fs::path& path, host::VideoQuality quality, const VideoFrames& frames) {
  host::VideoExport video;
  if (std::string error = video.Open(path, {}, quality); !error.empty()) return error;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    if (std::string error = video.Write(frames[n]); !error.empty()) return error;
  }
  return video.Close();
}

TEST_F(HostedRun, EveryVideoQualityMakesAWholeVideoOfEachKind) {
  fs::create_directories(dir_);
  const VideoFrames frames(12);
  const std::pair<const char*, const char*> kinds[] = {
      {".mp4", "h264"}, {".mov", "h264"}, {".mkv", "h264"}, {".webm", "vp9"}};
  const std::pair<host::VideoQuality, const char*> lossy[] = {
      {host::VideoQuality::kDraft, "draft"},
      {host::VideoQuality::kGood, "good"},
      {host::VideoQuality::kBest, "best"},
      {host::VideoQuality::kShare, "share"},
  };
  struct Case {
    std::string name;
    host::VideoQuality quality;
    std::string probe;  // codec, size and frames
  };
  std::vector<Case> cases;
  // Four kinds by four lossy qualities make 16 files, and the four added below bring it to 20.
  // Lossless is kept out of the product because .mp4 and .mov refuse it.
  for (const auto& [extension, codec] : kinds) {
    for (const auto& [quality, quality_name] : lossy) {
      cases.push_back(
          {std::string(quality_name) + extension, quality, std::string(codec) + ",1280,960,12\n"});
    }
  }
  cases.push_back({"lossless.mkv", host::VideoQuality::kLossless, "h264,1280,960,12\n"});
  cases.push_back({"lossless.webm", host::VideoQuality::kLossless, "vp9,1280,960,12\n"});
  // Half the size, and a GIF at 50 frames a second: 8 of the 12 begin one of its frames.
  cases.push_back({"clip.apng", host::VideoQuality::kGood, "apng,640,480,12\n"});
  // The frames begin 14.268 ms apart and a GIF frame lasts 20 ms, so the 12 fall into steps 0, 0,
  // 1, 2, 2, 3, 4, 4, 5, 6, 7 and 7: eight different ones.
  cases.push_back({"clip.gif", host::VideoQuality::kGood, "gif,640,480,8\n"});
  std::vector<std::string> made;
  for (const Case& c : cases) {
    const fs::path video = dir_ / c.name;
    ASSERT_EQ(MakeVideo(video, c.quality, frames), "") << c.name;
    EXPECT_EQ(CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                            video.string() + "'"),
              c.probe)
        << c.name;
    made.push_back(c.name);
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(FileNames(dir_), made);
}

TEST_F(HostedRun, ALosslessVideoHoldsEveryPixelsRgbExactly) {
  fs::create_directories(dir_);
  const VideoFrames frames(5);
  for (const char* name : {"archive.mkv", "archive.webm"}) {
    const fs::path video = dir_ / name;
    ASSERT_EQ(MakeVideo(video, host::VideoQuality::kLossless, frames), "");
    const fs::path decoded = dir_ / "decoded.rgb";
    // The second video decodes to the same path, so -y is needed: with -nostdin ffmpeg cannot ask
    // and would give up on the existing file.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -i '" + video.string() +
                           "' -f rawvideo -pix_fmt rgb24 -y '" + decoded.string() + "'")
                              .c_str()),
              0);
    const std::vector<char> bytes = ReadAll(decoded);
    constexpr std::size_t kFrameBytes = 1280 * 960 * 3;
    // Five frames of 1280 * 960 * 3 bytes are 18,432,000. A shorter file has to stop the test
    // here, because the loops below index by the expected size.
    ASSERT_EQ(bytes.size(), frames.size() * kFrameBytes);
    for (std::size_t n = 0; n < frames.size(); ++n) {
      // The frame's own RGB, as the PNGs hold it, each pixel 4 wide and 4.8 tall: a row of
      // the video shows the row of the picture under its centre.
      const auto rgb = host::FrameToRgb(frames[n]);
      // Differences are counted and judged once a frame; a check for each byte could print
      // millions of failures.
      std::size_t differing = 0;
      for (std::size_t y = 0; y < 960; ++y) {
        for (std::size_t x = 0; x < 1280; ++x) {
          // Video row 4 gives 9 * 200 / 1920 = 0 and row 5 gives 11 * 200 / 1920 = 1, so picture
          // row 0 covers video rows 0 to 4. The last, 959, gives 199, still inside the picture.
          const std::size_t source = 3 * (((2 * y + 1) * 200 / (2 * 960)) * 320 + x / 4);
          const std::size_t shown = n * kFrameBytes + 3 * (y * 1280 + x);
          for (std::size_t c = 0; c < 3; ++c) {
            differing += static_cast<std::uint8_t>(bytes[shown + c]) != rgb[source + c];
          }
        }
      }
      EXPECT_EQ(differing, 0u) << name << " frame " << n;
    }
  }
}

TEST_F(HostedRun, LosslessIsRefusedWhereItCannotBeLossless) {
  fs::create_directories(dir_);
  const VideoFrames frames(1);
  // The capital letters of the third name show that the refusal does not depend on the case of the
  // extension.
  for (const char* name : {"a.mp4", "a.mov", "a.MP4"}) {
    const std::string said = MakeVideo(dir_ / name, host::VideoQuality::kLossless, frames);
    EXPECT_EQ(said.rfind("--video-quality lossless is written only to .mkv or .webm, not to .", 0),
              0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 0) << said;
    // Asked directly, the check gives the same words as making the video does, so a refusal can be
    // known before any output is opened.
    EXPECT_EQ(host::VideoQualityRefusal(dir_ / name, host::VideoQuality::kLossless), said);
  }
  EXPECT_EQ(host::VideoQualityRefusal(dir_ / "a.mkv", host::VideoQuality::kLossless), "");
  EXPECT_EQ(host::VideoQualityRefusal(dir_ / "a.mp4", host::VideoQuality::kGood), "");
  EXPECT_TRUE(FileNames(dir_).empty());
}

TEST_F(HostedRun, AVideoNameIsAlwaysAFileName) {
  fs::create_directories(dir_);
  const fs::path before = fs::current_path();
  // The names must be relative for this: a full path would begin with a slash and hide both the
  // dash and the "pipe:". The current directory belongs to the whole process, so it is put back
  // before any check and before TearDown removes dir_.
  fs::current_path(dir_);
  // ffmpeg would take the first as an option and the second as its standard output.
  const Outcome dash = RunStripes({"--headless", "--frames", "3", "--video=-x.mp4"});
  const Outcome pipe = RunStripes({"--headless", "--frames", "3", "--video", "pipe:1.mkv"});
  fs::current_path(before);
  EXPECT_EQ(dash.exit_code, 0) << dash.err;
  EXPECT_EQ(pipe.exit_code, 0) << pipe.err;
  EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"-x.mp4", "pipe:1.mkv"}));
  // The size shows that the video itself went into the file and not to standard output.
  EXPECT_GT(fs::file_size(dir_ / "pipe:1.mkv"), 1000u);
}

TEST_F(HostedRun, AReusedDirectoryEndsHoldingExactlyThisRun) {
  const fs::path dump = dir_ / "d";
  // Leaves 30 .vga and 30 .png files, many more than the second run's two of each, so the
  // leftovers would show in the listing.
  RunStripes({"--headless", "--frames", "30", "--dump", dump.string(), "--png", dump.string()});
  // What is not ours stays, whatever it looks like.
  for (const char* name : {"notes.txt", "12345.vga", "000001.vga.old", "000002.tsv"}) {
    std::ofstream(dump / name) << "mine";
  }
  std::ofstream(dump / "000099.vga.partial") << "left by a killed run";
  const Outcome outcome =
      RunStripes({"--headless", "--frames", "2", "--dump", dump.string(), "--png", dump.string()});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  // The files planted as "mine" all survive: five digits instead of six, a further ending after
  // .vga, or another extension sets them apart from frame files. The .partial one counts as a
  // frame file and is gone.
  EXPECT_EQ(FileNames(dump), (std::vector<std::string>{"000000.png", "000000.vga", "000001.png",
                                                       "000001.vga", "000001.vga.old", "000002.tsv",
                                                       "12345.vga", "index.tsv", "notes.txt"}));
  EXPECT_EQ(Lines(dump / "index.tsv").size(), 3u);
  // The 30 .vga files of the first run and the planted .partial make 31; the .png files are not in
  // this number.
  EXPECT_NE(LastLine(outcome.err).find("31 frame files of an earlier run removed from"),
            std::string::npos)
      << outcome.err;
}

TEST_F(HostedRun, TheEndLineCountsTheFramesTaken) {
  // A limit of 0 is a limit like any other and does not mean "no limit": the run ends before a
  // frame is taken.
  const Outcome outcome = RunStripes({"--headless", "--frames", "0"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(LastLine(outcome.err).rfind("stripes: stopped by the host after 0 frames", 0), 0u)
      << outcome.err;
}

TEST_F(HostedRun, AnUnwritableOutputIsOneLineAndCode1) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  const Outcome outcome =
      RunStripes({"--headless", "--frames", "3", "--dump", (dir_ / "file" / "d").string()});
  EXPECT_EQ(outcome.exit_code, 1);
  // One line end in all of stderr: the error stands alone, with no end line of a run after it.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("--dump"), std::string::npos);
}

TEST_F(HostedRun, CheckOptionsJudgesTheLineAndRunsNothing) {
  const std::string d = (dir_ / "d").string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  // A good line gives code 0 and prints nothing; a bad one gives code 2 and its one line. In the
  // third case the bad option stands before --check-options and is still the one reported.
  const Case cases[] = {
      {{"--check-options", "--headless", "--frames", "3", "--dump", d}, 0, ""},
      // A live run: no window is opened, so none is needed.
      {{"--check-options", "--png", d, "--keys", "esc@1"}, 0, ""},
      {{"--png", d, "--bogus", "--check-options"},
       2,
       "stripes: unknown option '--bogus' (see --help)\n"},
      {{"--check-options", "--headless", "--frames", "x", "--png", d},
       2,
       "stripes: --frames: 'x' is not a whole number in digits\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunStripes(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.args[1];
    EXPECT_EQ(outcome.err, c.err);
    // Each case names d as an output, so a directory there would mean that an output had been
    // opened.
    EXPECT_FALSE(fs::exists(dir_ / "d")) << c.args[1];
  }
}

TEST_F(HostedRun, ABadOptionWritesNothing) {
  const Outcome outcome =
      RunStripes({"--headless", "--frames", "x", "--dump", (dir_ / "d").string()});
  // The --dump argument is good in itself, but the bad --frames has to stop the run before any
  // output directory is made.
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_FALSE(fs::exists(dir_ / "d"));
}

}  // namespace
