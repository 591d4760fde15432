// The host's table of each program's parts against the run: where the tracking names a part,
// the frame's picture (or the program's own buffer) holds what the program's routines make in
// that part, worked out here by calling them on a machine of the test's own.
#include "host/inspector/phases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "cheerfire/messages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};

// A run fed to a tracker frame by frame, keeping each frame's phase, its picture and its
// first block's bytes at the frames asked for, and its palette entry `entry`.
class TrackedRun : public platform::FrameSink {
 public:
  TrackedRun(const char* program, std::uint64_t frames, std::vector<std::uint64_t> keep,
             std::map<std::uint64_t, std::uint8_t> keys = {})
      : tracker_(program), frames_(frames), keep_(std::move(keep)), keys_(std::move(keys)) {}

  void Run(void (*entry)(platform::Machine&)) {
    platform::MachineConfig config;
    config.time_of_day_at_start = kNoon;
    config.watch_blocks = true;
    platform::Machine machine(config, this);
    try {
      entry(machine);
    } catch (const platform::HostStop&) {
    } catch (const platform::ProgramExit&) {
    }
  }

  Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
    tracker_.Take(frame);
    phases.push_back(tracker_.phase());
    fields.push_back(frame.palette[bannershow::kBannerFieldColour]);
    if (std::find(keep_.begin(), keep_.end(), frame.number) != keep_.end()) {
      pictures[frame.number].assign(frame.video_memory.begin(), frame.video_memory.end());
      if (!frame.blocks.empty()) {
        blocks[frame.number].assign(frame.blocks[0].bytes.begin(), frame.blocks[0].bytes.end());
      }
    }
    if (const auto key = keys_.find(frame.number); key != keys_.end()) {
      keyboard.ReceiveScanCode(key->second);
    }
    return frame.number + 1 >= frames_ ? Next::kStop : Next::kContinue;
  }

  std::vector<std::string> phases;
  std::vector<platform::DacEntry> fields;
  std::map<std::uint64_t, Bytes> pictures, blocks;
  host::PhaseTracker tracker_;

 private:
  std::uint64_t frames_;
  std::vector<std::uint64_t> keep_;
  std::map<std::uint64_t, std::uint8_t> keys_;
};

TEST(Phases, BlocksmokesStepsAreTheStepsItsRoutinesDraw) {
  constexpr std::uint64_t kFirstStep = blocksmoke::kStartPauseRetraces;  // frame 144
  TrackedRun run("blocksmoke", kFirstStep + 7 * 3, {kFirstStep, kFirstStep + 7, kFirstStep + 14});
  run.Run(&blocksmoke::Run);
  ASSERT_EQ(run.phases.size(), kFirstStep + 21);
  for (std::uint64_t n = 0; n < kFirstStep; ++n) {
    ASSERT_EQ(run.phases[n], "the start frame, held still") << "frame " << n;
  }
  // The steps' pictures, from the routines: rows 1-198 of WorkBuffer on screen rows 0-197.
  platform::Machine machine;
  blocksmoke::BlockSmoke smoke(machine);
  smoke.AcquireWorkBuffer();
  smoke.ClearWorkBuffer();
  smoke.DrawCellFrame(blocksmoke::kStartFramePosition);
  smoke.SmokePass();
  std::uint16_t position = 0;
  for (int step = 1; step <= 3; ++step) {
    smoke.DarkenWorkBuffer();
    smoke.DrawCellFrame(position);
    smoke.SmokePass();
    smoke.SmokePass();
    smoke.DrawLogo();
    position = static_cast<std::uint16_t>(position + blocksmoke::kPositionStep);
    const std::uint64_t first = kFirstStep + 7 * static_cast<std::uint64_t>(step - 1);
    const std::string name = "step " + std::to_string(step) + " of 200";
    for (std::uint64_t n = first; n < first + 7; ++n) EXPECT_EQ(run.phases[n], name);
    const Bytes& picture = run.pictures.at(first);
    EXPECT_TRUE(std::equal(smoke.WorkBuffer.begin() + 320, smoke.WorkBuffer.begin() + 320 * 199,
                           picture.begin()))
        << name << ": frame " << first << " is not the routines' picture";
  }
}

TEST(Phases, CheerfiresMessagesAreWhereTheTextIs) {
  constexpr std::uint64_t kEsc = 60;
  std::vector<std::uint64_t> keep;
  for (std::uint64_t n = 0; n < kEsc; ++n) keep.push_back(n);
  TrackedRun run("cheerfire", kEsc + 140, keep, {{kEsc, 0x01}});
  run.Run(&cheerfire::Run);

  // Each message's pixels, as the program's DrawText puts them on a canvas.
  platform::Machine machine;
  cheerfire::CheerFire fire(machine);
  fire.FillRowOffsets();
  std::vector<std::uint8_t> canvas(cheerfire::kCanvasBytes);
  auto glyph_pixels = [&](std::size_t message) {
    std::fill(canvas.begin(), canvas.end(), std::uint8_t{0});
    const cheerfire::Text text = cheerfire::Messages[message];
    fire.DrawText(cheerfire::MessageColumn(text), cheerfire::kMessageRow, text, canvas);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < canvas.size(); ++i) {
      if (canvas[i] == cheerfire::kTextColour) at.push_back(i);
    }
    return at;
  };
  auto all_lit = [](const Bytes& bytes, const std::vector<std::size_t>& at) {
    return std::all_of(at.begin(), at.end(),
                       [&](std::size_t i) { return bytes[i] == cheerfire::kTextColour; });
  };
  int crisp = 0;
  int stamped = 0;
  for (std::uint64_t n = 1; n < kEsc; ++n) {
    const std::size_t message = (n >> 4) % 16;
    const std::string head = "message " + std::to_string(message + 1) + " of 16, ";
    const std::string& phase = run.phases[n];
    ASSERT_EQ(phase.rfind(head, 0), 0u) << "frame " << n << ": " << phase;
    const std::vector<std::size_t> text = glyph_pixels(message);
    if (phase == head + "crisp") {
      ++crisp;
      EXPECT_TRUE(all_lit(run.pictures.at(n), text)) << "frame " << n << " shows no crisp text";
      EXPECT_FALSE(all_lit(run.blocks.at(n - 1), text)) << "frame " << n << ": text in the fire";
    } else if (phase == head + "stamped into the fire") {
      ++stamped;
      // Stamped into FireCanvas as the picture was composed, in the frame before.
      EXPECT_TRUE(all_lit(run.blocks.at(n - 1), text)) << "frame " << n << ": no stamp";
    } else {
      EXPECT_EQ(phase, head + "burning away");
      EXPECT_FALSE(all_lit(run.pictures.at(n), text)) << "frame " << n << " still shows it";
    }
  }
  // Frame 0 shows nothing yet, so message 1 is crisp in frames 1-8, each other one in 9 frames;
  // frames 9, 25, 41 and 57 show the stamps.
  EXPECT_EQ(crisp, 8 + 9 + 9 + 9);
  EXPECT_EQ(stamped, 4);
  // Esc is seen in the frame after it went down; then the two fades, a pass a retrace.
  EXPECT_EQ(run.phases[kEsc + 2], "fade to white, pass 1 of 64");
  EXPECT_EQ(run.phases[kEsc + 65], "fade to white, pass 64 of 64");
  EXPECT_EQ(run.phases[kEsc + 66], "fade to black, pass 1 of 64");
  // The last pass is made after the last retrace, in the run's last picture.
  EXPECT_EQ(run.phases[kEsc + 128], "fade to black, pass 63 of 64");
  EXPECT_EQ(run.phases.size(), kEsc + 129);
}

TEST(Phases, BannershowsScriptInItsOrder) {
  TrackedRun run("bannershow", 1100, {});
  run.Run(&bannershow::Run);
  std::vector<std::string> parts;
  std::map<std::string, std::uint64_t> first;
  for (std::uint64_t n = 0; n < run.phases.size(); ++n) {
    if (parts.empty() || parts.back() != run.phases[n]) {
      parts.push_back(run.phases[n]);
      first.emplace(run.phases[n], n);
    }
  }
  EXPECT_EQ(parts, (std::vector<std::string>{
                       "setting up, the banner scrolls in",
                       "the banner scrolls in",
                       "the banner rises",
                       "typing the titles and credits",
                       "the burns: credits, then titles",
                       "typing two more lines",
                       "the colour morph",
                       "the squeeze, 37 stretches",
                       "the greetings fade in and out",
                       "the closing line, waiting for a key",
                   }));
  // The morph is named from the frame the banner's field colour first leaves its red.
  const auto morph = std::find_if(run.fields.begin(), run.fields.end(), [](const auto& entry) {
    return entry != platform::DacEntry{63, 0, 0} && entry != platform::DacEntry{};
  });
  ASSERT_NE(morph, run.fields.end());
  const auto morph_frame = static_cast<std::uint64_t>(morph - run.fields.begin());
  EXPECT_LE(first["the colour morph"], morph_frame);
  EXPECT_GE(first["the colour morph"] + 1, morph_frame);
  // The tracker's marks are the parts' first frames.
  const auto& marks = run.tracker_.marks();
  ASSERT_EQ(marks.size(), parts.size());
  for (const host::PhaseMark& mark : marks) EXPECT_EQ(first[mark.name], mark.first_frame);
}

}  // namespace
