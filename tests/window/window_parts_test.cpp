// The window's screenshots: the raw frame and a 4:3 one, as the PNG output writes them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/outputs/frame_outputs.h"
#include "host/window/screenshot.h"
#include "platform/machine.h"

namespace host {
namespace {

// A directory of the test's own, gone when it ends.
class WindowScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the name is built in a mutable string and copied
    // to dir_ only once the directory exists.
    std::string name = (std::filesystem::path(::testing::TempDir()) / "window_screenshot.XXXXXX");
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(WindowScreenshot, EnlargesEachPixelToAFiveBySixBlock) {
  const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  const auto big = EnlargeRgb(rgb, 2, 2, 5, 6);
  ASSERT_EQ(big.size(), 10u * 12u * 3u);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 10; ++x) {
      // Integer division maps an enlarged pixel back to its source: (7, 8) gives row 1, column 1,
      // hence pixel 3 and byte 9, where the value is 10.
      const std::size_t source = ((y / 6) * 2 + x / 5) * 3;
      const std::size_t at = (y * 10 + x) * 3;
      ASSERT_EQ(big[at], rgb[source]) << x << "," << y;
      ASSERT_EQ(big[at + 2], rgb[source + 2]) << x << "," << y;
    }
  }
}

// Takes the size from the fixed start of a PNG: 8 signature bytes, the first chunk's length and
// type, then the width at 16 and the height at 20, high byte first. Bytes that cannot be read stay
// zero, so a missing file gives 0 x 0.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::uint8_t header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  auto be32 = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  return {be32(16), be32(20)};
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(WindowScreenshot, WritesTheRawFrameAsThePngOutputDoesAndA4x3One) {
  const std::filesystem::path& dir = dir_;
  platform::Machine machine;
  machine.SetVideoMode(0x13);
  for (std::uint32_t i = 0; i < 64'000; ++i) {
    // The row number makes all 200 rows differ: each row starts 193 further on modulo 256, where i
    // * 7 alone would step by 192 and repeat every fourth row.
    machine.video().memory()[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  }
  platform::Frame frame = machine.CurrentFrame();
  frame.number = 1234;
  const ScreenshotResult shot = SaveScreenshots(dir / "shots", "smoke", frame);
  ASSERT_EQ(shot.error, "");
  ASSERT_EQ(shot.written.size(), 2u);
  EXPECT_EQ(shot.written[0], dir / "shots" / "smoke-001234.png");
  EXPECT_EQ(shot.written[1], dir / "shots" / "smoke-001234-4x3.png");
  EXPECT_EQ(PngSize(shot.written[0]), (std::pair<std::uint32_t, std::uint32_t>{320, 200}));
  EXPECT_EQ(PngSize(shot.written[1]), (std::pair<std::uint32_t, std::uint32_t>{1600, 1200}));

  FrameOutputs outputs;
  HostOptions options;
  options.png_dir = dir / "png";
  ASSERT_EQ(outputs.Open(options), "");
  ASSERT_EQ(outputs.Write(frame), "");
  // Closed before its file is read back, so the comparison does not run against an output still
  // open.
  ASSERT_EQ(outputs.Close(), "");
  EXPECT_EQ(ReadAll(shot.written[0]), ReadAll(dir / "png" / "001234.png"));
}

TEST_F(WindowScreenshot, ReportsADirectoryItCannotWrite) {
  // A regular file stands where a parent directory is needed, so nothing can be created below it,
  // whatever the user's permissions.
  const auto file = dir_ / "blocker";
  std::ofstream(file) << "x";
  platform::Machine machine;
  const ScreenshotResult shot = SaveScreenshots(file / "sub", "smoke", machine.CurrentFrame());
  EXPECT_NE(shot.error, "");
  EXPECT_TRUE(shot.written.empty());
}

}  // namespace
}  // namespace host
