// The locks that keep an output to one run, within one process: a lock belongs to an open
// file, so a second holder here meets it as a second run would.
#include "host/outputs/output_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace host {
namespace {

class OutputLock : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("output_lock_test." + std::to_string(::getpid()) + "." +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "dump");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(OutputLock, ASecondHolderIsRefusedNamingTheFirstUntilItIsGone) {
  const std::string pid = "(pid " + std::to_string(::getpid()) + ")";
  const std::filesystem::path events = dir_ / "events.tsv";
  {
    OutputLocks first;
    ASSERT_EQ(first.HoldDirectory(dir_ / "dump", "--dump").error, "");
    ASSERT_EQ(first.HoldFile(events, "--events").error, "");
    // --dump and --png in one directory: held once by the run that names it twice.
    EXPECT_EQ(first.HoldDirectory(dir_ / "dump", "--png").error, "");
    EXPECT_TRUE(std::filesystem::exists(LockFileFor(events)));

    OutputLocks second;
    for (const OutputLockResult& refused :
         {second.HoldDirectory(dir_ / "dump", "--dump"), second.HoldFile(events, "--events")}) {
      EXPECT_EQ(refused.exit_code, 2);
      EXPECT_NE(refused.error.find(pid), std::string::npos) << refused.error;
      EXPECT_EQ(refused.error.find('\n'), std::string::npos);
    }
    EXPECT_NE(OutputHeldNow(dir_ / "dump", true, "--dump").find(pid), std::string::npos);
    EXPECT_NE(OutputHeldNow(events, false, "--events").find(pid), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(LockFileFor(events))) << "the lock file stayed";
  EXPECT_EQ(OutputHeldNow(dir_ / "dump", true, "--dump"), "");
  EXPECT_EQ(OutputHeldNow(events, false, "--events"), "");
  OutputLocks after;
  EXPECT_EQ(after.HoldDirectory(dir_ / "dump", "--dump").error, "");
  EXPECT_EQ(after.HoldFile(events, "--events").error, "");
}

TEST_F(OutputLock, ALockFileThatAKilledRunLeftIsTakenOver) {
  const std::filesystem::path video = dir_ / "run.mkv";
  std::ofstream(LockFileFor(video)) << "12345\n";
  EXPECT_EQ(OutputHeldNow(video, false, "--video"), "");
  {
    OutputLocks run;
    EXPECT_EQ(run.HoldFile(video, "--video").error, "");
  }
  EXPECT_FALSE(std::filesystem::exists(LockFileFor(video)));
}

TEST_F(OutputLock, APlaceThatCannotHoldALockIsAnErrorOfItsOwn) {
  OutputLocks run;
  const OutputLockResult missing = run.HoldDirectory(dir_ / "nowhere", "--png");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.error.find("--png"), std::string::npos) << missing.error;
  const OutputLockResult no_dir = run.HoldFile(dir_ / "nowhere" / "e.tsv", "--events");
  EXPECT_EQ(no_dir.exit_code, 1);
  // What stands at the lock file's name and is no plain file is left as it is.
  ASSERT_EQ(::mkfifo(LockFileFor(dir_ / "e.tsv").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir_ / "elsewhere", LockFileFor(dir_ / "v.mkv"));
  for (const char* name : {"e.tsv", "v.mkv"}) {
    const OutputLockResult in_the_way = run.HoldFile(dir_ / name, "--events");
    EXPECT_EQ(in_the_way.exit_code, 1) << name;
    EXPECT_TRUE(std::filesystem::is_fifo(LockFileFor(dir_ / "e.tsv")));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
  }
}

}  // namespace
}  // namespace host
