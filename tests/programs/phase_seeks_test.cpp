// The seeks to the next and the previous part of the show (Ctrl+Down, Ctrl+Up), through the live
// player on the real programs, as the window runs them: held at a frame, the key pressed, and
// where the run is held next, against the frames where a plain headless run's tracking says the
// parts begin.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "host/inspector/phases.h"
#include "host/outputs/frame_outputs.h"
#include "host/player/live_player.h"
#include "host/player/seek_control.h"
#include "host/run_session.h"

namespace {

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};
using Entry = void (*)(platform::Machine&);

// The parts' first frames in a plain headless run (no --events, nothing watched) of `frames`.
class MarksOfRun final : public platform::FrameSink {
 public:
  MarksOfRun(const char* program, std::uint64_t frames) : tracker_(program), frames_(frames) {}
  std::vector<host::PhaseMark> Run(Entry entry) {
    platform::MachineConfig config;
    config.time_of_day_at_start = kNoon;
    platform::Machine machine(config, this);
    try {
      entry(machine);
    } catch (const platform::HostStop&) {
    } catch (const platform::ProgramExit&) {
    }
    return tracker_.marks();
  }
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    tracker_.Take(frame);
    return frame.number + 1 >= frames_ ? Next::kStop : Next::kContinue;
  }

 private:
  host::PhaseTracker tracker_;
  std::uint64_t frames_;
};

// A screen that, held at the frame the run starts paused at, presses the chord once, and
// closes at the next frame the run is held at, noting it and what the state line said.
class ChordScreen final : public host::Screen {
 public:
  explicit ChordScreen(std::string_view key) : key_(*host::FindPcKey(key)) {}
  State state() override { return held_at ? State::kClosed : State::kOpen; }
  void FrameTaken(const platform::Frame& frame, host::ScreenInput&) override {
    frame_ = frame.number;
  }
  void WaitUntil(host::Nanoseconds, host::ScreenInput&) override {}
  // Only a held run waits for input for a while; the look after each frame takes what is there.
  void WaitForInput(host::Nanoseconds at_most, host::ScreenInput& input) override {
    if (at_most == 0) return;
    if (!pressed_) {
      pressed_ = true;
      input.Key({key_, host::KeyTransition::kPress, true, false});
      input.Key({key_, host::KeyTransition::kRelease, true, false});
      return;
    }
    held_at = frame_;
  }
  host::ShowResult Show(const host::ShownFrame& shown) override {
    if (pressed_) {
      line = shown.state.line;
      phase = shown.state.phase;
    }
    return {};
  }
  void Finish(const host::ShownFrame&) override {}

  std::optional<std::uint64_t> held_at;
  std::string line;
  std::string phase;

 private:
  host::PcKey key_;
  bool pressed_ = false;
  std::uint64_t frame_ = 0;
};

struct Landing {
  std::uint64_t frame = 0;
  std::string line;
  std::string phase;
};

// The run held at `from`, the chord pressed, and the frame it is held at next; each seek back
// is a fresh machine, as the host runs it.
Landing SeekFrom(const char* program, Entry entry, std::uint64_t from, std::string_view key) {
  host::HostOptions options;
  options.start_at_frame = from;
  options.window.start_paused = true;
  auto owned = std::make_unique<ChordScreen>(key);
  ChordScreen& screen = *owned;
  host::LivePlayer player(program, options, std::move(owned));
  host::FrameOutputs outputs;
  const std::vector<host::KeyEvent> keys;
  for (int runs = 0; runs < 4; ++runs) {
    host::KeyRecord record;
    host::RunSession session(outputs, &player, keys, std::nullopt, record);
    platform::MachineConfig config;
    config.time_of_day_at_start = kNoon;
    config.watch_blocks = true;  // as a live run watches for the inspector
    platform::Machine machine(config, &session);
    try {
      entry(machine);
    } catch (const platform::HostStop&) {
    } catch (const platform::ProgramExit&) {
    }
    if (session.stop_reason() != host::StopReason::kSeekBack) break;
  }
  EXPECT_TRUE(screen.held_at.has_value()) << program << " from " << from << ": never held";
  return {screen.held_at.value_or(0), screen.line, screen.phase};
}

TEST(PhaseSeeks, LandWhereTheHeadlessRunsPartsBegin) {
  constexpr int kNone = -1;
  constexpr int kGivesUp = -2;
  struct Case {
    const char* program;
    Entry entry;
    std::size_t part;      // the run held in this part (a mark of the headless run) ...
    std::uint64_t offset;  // ... this many frames after its first
    const char* key;       // "down": the next part; "up": the previous
    int lands_at;          // the part whose first frame the run is held at next
  };
  const Case cases[] = {
      // blocksmoke: the still start frame, then steps of 7 frames.
      {"blocksmoke", &blocksmoke::Run, 0, 100, "down", 1},  // inside the start frame
      {"blocksmoke", &blocksmoke::Run, 1, 0, "down", 2},    // at a step's first frame
      {"blocksmoke", &blocksmoke::Run, 3, 6, "down", 4},    // at a step's last frame
      {"blocksmoke", &blocksmoke::Run, 1, 4, "up", 1},      // inside a step: its own start
      {"blocksmoke", &blocksmoke::Run, 2, 0, "up", 1},      // at its first frame: the one before
      {"blocksmoke", &blocksmoke::Run, 1, 0, "up", 0},
      {"blocksmoke", &blocksmoke::Run, 0, 0, "up", kNone},  // nothing before the first part
      // cheerfire: start-up, then a message every 16 frames.
      {"cheerfire", &cheerfire::Run, 0, 0, "down", 1},
      {"cheerfire", &cheerfire::Run, 1, 3, "down", 2},
      {"cheerfire", &cheerfire::Run, 2, 0, "down", 3},
      {"cheerfire", &cheerfire::Run, 3, 7, "up", 3},
      {"cheerfire", &cheerfire::Run, 3, 0, "up", 2},
      {"cheerfire", &cheerfire::Run, 0, 0, "up", kNone},
      // bannershow: its script.
      {"bannershow", &bannershow::Run, 3, 10, "down", 4},  // typing, then the burns
      {"bannershow", &bannershow::Run, 6, 0, "down", 7},   // the squeeze, then the greetings
      {"bannershow", &bannershow::Run, 8, 0, "down", 9},   // the closing line
      {"bannershow", &bannershow::Run, 5, 0, "up", 4},
      {"bannershow", &bannershow::Run, 6, 2, "up", 6},
      // Past the last part: the closing line waits for a key that never comes, and the search
      // gives up an hour on.
      {"bannershow", &bannershow::Run, 9, 5, "down", kGivesUp},
  };
  const std::vector<host::PhaseMark> blocksmoke = MarksOfRun("blocksmoke", 200).Run(&blocksmoke::Run);
  const std::vector<host::PhaseMark> cheerfire = MarksOfRun("cheerfire", 100).Run(&cheerfire::Run);
  const std::vector<host::PhaseMark> bannershow =
      MarksOfRun("bannershow", 1100).Run(&bannershow::Run);
  ASSERT_EQ(blocksmoke.size(), 9u);
  ASSERT_EQ(cheerfire.size(), 8u);
  ASSERT_EQ(bannershow.size(), 10u);
  for (const Case& c : cases) {
    const std::string program = c.program;
    const std::vector<host::PhaseMark>& marks = program == "blocksmoke" ? blocksmoke
                                                : program == "cheerfire"  ? cheerfire
                                                                          : bannershow;
    const std::uint64_t from = marks.at(c.part).first_frame + c.offset;
    const std::string what = program + " from frame " + std::to_string(from) + " (" +
                             marks[c.part].name + "), Ctrl+" + c.key;
    if (c.part + 1 < marks.size()) {
      ASSERT_LT(from, marks[c.part + 1].first_frame) << what << ": not inside the part";
    }
    const Landing landed = SeekFrom(c.program, c.entry, from, c.key);
    if (c.lands_at == kNone) {
      EXPECT_EQ(landed.frame, from) << what;
      EXPECT_NE(landed.line.find("at the first part"), std::string::npos) << what << ": " << landed.line;
    } else if (c.lands_at == kGivesUp) {
      EXPECT_EQ(landed.frame, from + host::SeekControl::kPartSearchFrames) << what;
      EXPECT_EQ(landed.line, "no next part within an hour") << what;
    } else {
      const host::PhaseMark& mark = marks.at(static_cast<std::size_t>(c.lands_at));
      EXPECT_EQ(landed.frame, mark.first_frame) << what << ": not at " << mark.name;
      EXPECT_EQ(landed.phase, mark.name) << what;
      // The state line names the part on a line of its own.
      EXPECT_NE(landed.line.find("frame " + std::to_string(mark.first_frame) + "  paused\n" +
                                 mark.name),
                std::string::npos)
          << what << ": " << landed.line;
    }
  }
}

}  // namespace
