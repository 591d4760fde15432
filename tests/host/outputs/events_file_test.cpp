// --events on a real program: its rows are the machine's own counts of each frame, and a live run
// through the player writes the same file as a headless one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cheerfire/cheerfire.h"
#include "host/host.h"
#include "host/outputs/frame_outputs.h"
#include "host/player/key_input.h"
#include "host/player/live_player.h"
#include "host/run_session.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};
constexpr std::uint64_t kEscFrame = 20;

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// cheerfire's two canvases, FireCanvas and DisplayCanvas, from the heap.
constexpr std::size_t kFireBlocks = 2;

// The row the file is documented to hold for a frame, from the machine's own record of it.
std::string ExpectedRow(const testing_support::RecordedFrame& frame) {
  const platform::FrameCounts& c = frame.counts;
  int entries = 0;
  for (const std::uint64_t bits : frame.dac_written) entries += std::popcount(bits);
  const std::uint64_t fields[] = {frame.number,
                                  platform::TicksToMicroseconds(frame.tick),
                                  c.video_bytes_read,
                                  c.video_bytes_written,
                                  c.block_bytes_moved,
                                  c.dac_writes,
                                  c.dac_reads,
                                  c.keyboard_reads,
                                  c.status_reads,
                                  c.waits,
                                  static_cast<std::uint64_t>(entries),
                                  platform::TicksToMicroseconds(frame.work_ticks),
                                  platform::TicksToMicroseconds(frame.wait_ticks),
                                  frame.runs,
                                  frame.capped ? 1u : 0u};
  std::string row;
  for (const std::uint64_t field : fields) {
    if (!row.empty()) row += '\t';
    row += std::to_string(field);
  }
  for (std::size_t i = 0; i < kFireBlocks; ++i) {
    const platform::BlockCounts& b = frame.blocks[i];
    for (const std::uint64_t field : {b.bytes_changed, b.bytes_moved_in, b.bytes_moved_out}) {
      row += '\t';
      row += std::to_string(field);
    }
  }
  return row;
}

class EventsFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("vga-events-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // cheerfire headless at noon with Esc at kEscFrame, through the host as its main() runs it.
  int RunHeadless(const fs::path& events) {
    const std::vector<std::string> args = {"cheerfire", "--headless", "--time",   "12:00:00",
                                           "--keys",    "esc@20f",    "--events", events.string()};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int code = host::RunHostedProgram({"cheerfire", "", &cheerfire::Run},
                                            static_cast<int>(argv.size()), argv.data());
    err_ = testing::internal::GetCapturedStderr();
    return code;
  }

  fs::path dir_;
  std::string err_;
};

TEST_F(EventsFile, TheRowsOfACheerfireRunAreTheMachinesCountsOfEachFrame) {
  const fs::path events = dir_ / "made" / "events.tsv";  // its directory is made
  ASSERT_EQ(RunHeadless(events), 0) << err_;

  testing_support::ProgramRunOptions options;
  options.keys = {{kEscFrame, testing_support::kEscPress},
                  {kEscFrame + 1, testing_support::kEscRelease}};
  options.config.time_of_day_at_start = kNoon;
  options.config.watch_blocks = true;
  const testing_support::ProgramRun run = testing_support::RunProgram(&cheerfire::Run, options);
  ASSERT_EQ(run.exit_code, 0);

  const std::vector<std::string> rows = Lines(events);
  ASSERT_EQ(rows.size(), 1 + run.frames.size() + 1);  // the header, the frames, the last picture
  EXPECT_EQ(rows[0],
            "frame\ttime_us\tvideo_bytes_read\tvideo_bytes_written\tblock_bytes_moved\tdac_writes\t"
            "dac_reads\tkeyboard_reads\tstatus_reads\twaits\tdac_entries\twork_us\twait_us\truns\t"
            "capped\theap1_bytes_changed\theap1_bytes_moved_in\theap1_bytes_moved_out\t"
            "heap2_bytes_changed\theap2_bytes_moved_in\theap2_bytes_moved_out\tphase");
  // Each row ends with the part of the show (host/inspector/phases.h, tested on its own).
  const auto counts_of = [](const std::string& row) { return row.substr(0, row.rfind('\t')); };
  const auto phase_of = [](const std::string& row) { return row.substr(row.rfind('\t') + 1); };
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    EXPECT_EQ(counts_of(rows[1 + i]), ExpectedRow(run.frames[i])) << "frame " << i;
  }
  EXPECT_EQ(phase_of(rows[1 + 1]), "message 1 of 16, crisp");
  EXPECT_EQ(phase_of(rows[1 + kEscFrame + 2]), "fade to white, pass 1 of 64");
  // The last picture, taken as the program left the screen, holds the events since the last
  // retrace: the fade's last pass.
  EXPECT_EQ(counts_of(rows.back()), ExpectedRow(run.final_frame));
  EXPECT_EQ(phase_of(rows.back()), "back in text mode");  // shut down after its last pass
  EXPECT_EQ(run.final_frame.counts.dac_writes, 256u);

  // Together the rows hold every operation of the run.
  platform::FrameCounts sum;
  const auto add = [&sum](const testing_support::RecordedFrame& frame) {
    sum.block_bytes_moved += frame.counts.block_bytes_moved;
    sum.dac_writes += frame.counts.dac_writes;
    sum.dac_reads += frame.counts.dac_reads;
    sum.keyboard_reads += frame.counts.keyboard_reads;
    sum.status_reads += frame.counts.status_reads;
    sum.waits += frame.counts.waits;
  };
  for (const testing_support::RecordedFrame& frame : run.frames) add(frame);
  add(run.final_frame);
  const platform::OperationCounts& total = run.counts;
  EXPECT_EQ(sum.block_bytes_moved, total.video_block_writes);
  EXPECT_EQ(sum.dac_writes, total.dac_writes);
  EXPECT_EQ(sum.dac_reads, total.dac_reads);
  EXPECT_EQ(sum.keyboard_reads, total.keyboard_reads);
  EXPECT_EQ(sum.status_reads, total.port_reads - total.keyboard_reads);
  EXPECT_EQ(sum.waits, total.wait_retrace_start + total.wait_retrace_active + total.key_waits);
}

// A screen whose waits return at once, with Esc typed while frame kEscFrame is shown and let go
// at the next.
class TypingScreen final : public host::Screen {
 public:
  State state() override { return State::kOpen; }
  void FrameTaken(const platform::Frame& frame, host::ScreenInput&) override {
    frame_ = frame.number;
  }
  void WaitUntil(host::Nanoseconds, host::ScreenInput&) override {}
  void WaitForInput(host::Nanoseconds, host::ScreenInput& input) override {
    if (frame_ != kEscFrame && frame_ != kEscFrame + 1) return;
    const auto transition =
        frame_ == kEscFrame ? host::KeyTransition::kPress : host::KeyTransition::kRelease;
    EXPECT_TRUE(input.Key({*host::FindPcKey("esc"), transition}));
  }
  host::ShowResult Show(const host::ShownFrame&) override { return {}; }
  void Finish(const host::ShownFrame&) override {}

 private:
  std::uint64_t frame_ = 0;
};

TEST_F(EventsFile, ALiveRunThroughThePlayerWritesTheRowsOfAHeadlessOne) {
  ASSERT_EQ(RunHeadless(dir_ / "headless.tsv"), 0) << err_;

  // The live run as the host plays it: the player in front, the outputs behind the session.
  host::HostOptions options;
  options.events_path = dir_ / "live.tsv";
  options.time_of_day = kNoon;
  host::FrameOutputs outputs;
  outputs.NamePhasesOf("cheerfire");
  ASSERT_EQ(outputs.Open(options), "");
  host::LivePlayer player("cheerfire", options, std::make_unique<TypingScreen>());
  host::KeyRecord record;
  const std::vector<host::KeyEvent> no_keys;
  // A limit, so that an Esc that never arrives fails the test rather than hanging it.
  host::RunSession session(outputs, &player, no_keys, 1000, record);
  platform::MachineConfig config;
  config.time_of_day_at_start = kNoon;
  config.watch_blocks = true;  // as the host asks for a run with --events
  platform::Machine machine(config, &session);
  EXPECT_THROW(cheerfire::Run(machine), platform::ProgramExit);
  ASSERT_EQ(outputs.Write(machine.CurrentFrame()), "");
  ASSERT_EQ(outputs.Close(), "");
  ASSERT_EQ(record.events().size(), 2u);  // the Esc typed reached the machine

  const std::string live = ReadAll(dir_ / "live.tsv");
  EXPECT_GT(Lines(dir_ / "live.tsv").size(), kEscFrame + 128);
  EXPECT_EQ(live, ReadAll(dir_ / "headless.tsv"));
}

}  // namespace
