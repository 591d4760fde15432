// The key recording's file: refused at the start where it could not be written, and never lost
// at the end.
#include "host/outputs/key_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace host {
namespace {

// Gives each test a fresh directory holding one regular file, "plain". No directory can be made
// below a regular file, so a path under it fails whatever the user's permissions are.
class KeyRecordingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("key_recording_test." + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left; remove_all does not fail when
    // the directory is absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "plain") << "a file, not a directory";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(KeyRecordingFile, AMissingDirectoryIsMadeAndAnImpossibleOneRefusedAtTheStart) {
  EXPECT_EQ(CheckKeyRecordingPath(dir_ / "new" / "deeper" / "run.keys"), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "new" / "deeper"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "new" / "deeper" / "run.keys.partial"))
      << "the file tried is left behind";
  const std::string refused = CheckKeyRecordingPath(dir_ / "plain" / "run.keys");
  EXPECT_NE(refused, "");
  // An empty string means the path is usable; a refusal has to be a single line that names the
  // option.
  EXPECT_EQ(refused.find('\n'), std::string::npos);
  EXPECT_NE(refused.find("--record-keys"), std::string::npos) << refused;
}

TEST_F(KeyRecordingFile, WhatCannotBeWrittenAtTheEndGoesToStandardError) {
  const std::string text = "# cheerfire key recording\na:down@5f\na:up@7f\n";
  const KeyRecordingWritten kept = WriteKeyRecording(dir_ / "run.keys", text);
  EXPECT_EQ(kept.error, "");
  std::ifstream file(dir_ / "run.keys");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), text);

  ::testing::internal::CaptureStderr();
  // The parent is a regular file, so the write fails and the whole text must turn up on the
  // captured standard error instead.
  const KeyRecordingWritten lost = WriteKeyRecording(dir_ / "plain" / "run.keys", text);
  // Ends the capture, so messages from the checks below reach the real standard error.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(lost.error, "");
  EXPECT_EQ(lost.where, "standard error");
  EXPECT_NE(said.find(text), std::string::npos) << said;
}

}  // namespace
}  // namespace host
