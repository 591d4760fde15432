#include "host/player/seek_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/key_script.h"
#include "host/player/key_input.h"
#include "host/player/seek_keys.h"
#include "platform/video.h"

namespace {

using host::SeekControl;
using Request = SeekControl::Request;
// The step is 350 frames, so a press of Ctrl+Right at frame 10 aims at 360.
constexpr std::uint64_t kStep = SeekControl::kStepFrames;

TEST(HostSeekControl, KeysMoveTheTargetFromWhereTheRunIsOrIsGoing) {
  enum class Key { kForward, kBack, kStepBack, kRestart };
  const struct {
    const char* what;
    std::vector<std::pair<Key, std::uint64_t>> presses;  // key, frame shown when pressed
    bool can_go_back;
    Request last;
    std::uint64_t target;
  } cases[] = {
      {"forward from live", {{Key::kForward, 1000}}, true, Request::kNone, 1000 + kStep},
      {"twice while seeking", {{Key::kForward, 1000}, {Key::kForward, 1010}}, true,
       Request::kNone, 1000 + 2 * kStep},
      {"back from live", {{Key::kBack, 1000}}, true, Request::kGoBack, 1000 - kStep},
      {"back past the start", {{Key::kBack, 100}}, true, Request::kGoBack, 0},
      // A second key while the run goes back aims further back from the target.
      {"back twice", {{Key::kBack, 1000}, {Key::kBack, 20}}, true, Request::kNone, 1000 - 2 * kStep},
      {"back twice, passed", {{Key::kBack, 1000}, {Key::kBack, 400}}, true, Request::kGoBack,
       1000 - 2 * kStep},
      {"forward then back", {{Key::kForward, 1000}, {Key::kBack, 1100}}, true,
       Request::kGoBack, 1000},
      {"forward twice, back", {{Key::kForward, 1000}, {Key::kForward, 1010}, {Key::kBack, 1020}},
       true, Request::kNone, 1000 + kStep},
      {"step back", {{Key::kStepBack, 1000}}, true, Request::kGoBack, 999},
      {"step back to the start", {{Key::kStepBack, 1}}, true, Request::kGoBack, 0},
      {"step back at the start", {{Key::kStepBack, 0}}, true, Request::kAtStart, 0},
      // Pressed while the run goes back, or forward, it aims one frame before the target.
      {"step back while going back", {{Key::kBack, 1000}, {Key::kStepBack, 20}}, true,
       Request::kNone, 1000 - kStep - 1},
      {"step back while going forward", {{Key::kForward, 1000}, {Key::kStepBack, 1010}}, true,
       Request::kNone, 1000 + kStep - 1},
      // Pressed again before the fresh run has begun (the old run's frame still shown), it
      // goes one more frame back: held at 1000, two presses come to 998.
      {"step back twice before the run goes back", {{Key::kStepBack, 1000}, {Key::kStepBack, 1000}},
       true, Request::kGoBack, 998},
      {"back, then step back before the run goes back", {{Key::kBack, 1000}, {Key::kStepBack, 1000}},
       true, Request::kGoBack, 1000 - kStep - 1},
      {"step back with files", {{Key::kStepBack, 1000}}, false, Request::kRefused, 1000},
      {"restart", {{Key::kRestart, 1000}}, true, Request::kGoBack, 0},
      {"restart at the start", {{Key::kRestart, 0}}, true, Request::kNone, 0},
      {"back with files", {{Key::kBack, 1000}}, false, Request::kRefused, 1000},
      {"restart with files", {{Key::kRestart, 1000}}, false, Request::kRefused, 1000},
  };
  for (const auto& c : cases) {
    SeekControl seek(0, c.can_go_back);
    Request last = Request::kNone;
    for (const auto& [key, now] : c.presses) {
      last = key == Key::kForward    ? seek.Forward(now)
             : key == Key::kBack     ? seek.Back(now)
             : key == Key::kStepBack ? seek.StepBack(now)
                                     : seek.Restart(now);
    }
    EXPECT_EQ(last, c.last) << c.what;
    EXPECT_EQ(seek.target(), c.target) << c.what;
  }
}

TEST(HostSeekControl, StoppingASeekPlaysOnFromTheFrameThere) {
  SeekControl seek(200'000, true);
  EXPECT_TRUE(seek.WillHurry(5'000));
  seek.StopAt(5'000);
  EXPECT_FALSE(seek.WillHurry(5'000));
  EXPECT_FALSE(seek.WillHurry(5'001));
  // A step back pressed after it goes from where the run is, not from the old target.
  EXPECT_EQ(seek.StepBack(5'000), Request::kGoBack);
  EXPECT_EQ(seek.target(), 4'999u);
}

// The target itself is not hurried: with 300 as the start, 299 is the last frame that goes by
// unpaced.
TEST(HostSeekControl, StartAtAndTargetsHurryTheFramesBeforeThem) {
  SeekControl seek(300, true);
  EXPECT_TRUE(seek.WillHurry(299));
  EXPECT_FALSE(seek.WillHurry(300));
  seek.Forward(300);
  EXPECT_TRUE(seek.WillHurry(300 + kStep - 1));
  EXPECT_FALSE(seek.WillHurry(300 + kStep));
}

// Frames of a picture that changes until `still_from` and stands still after it.
struct Pictures {
  platform::VideoBytes pixels{};
  platform::Palette palette{};
  platform::Frame At(std::uint64_t number, std::uint64_t still_from) {
    // The cast keeps the low eight bits, so 2000 is stored as 208. Neighbouring numbers still
    // differ across the wrap from 255 to 0, which keeps the picture changing on each frame up to
    // `still_from`.
    pixels[0] = static_cast<std::uint8_t>(std::min(number, still_from));
    return platform::Frame{number,  (number + 1) * platform::kTicksPerFrame,
                           platform::VideoMode::kGraphics320x200,
                           pixels,  palette,
                           0,       true,    nullptr};
  }
};

TEST(HostSeekControl, RunningToTheEndStopsWhereThePictureStandsStill) {
  Pictures pictures;
  SeekControl seek(0, true);
  seek.ToEnd(10);
  // Zero means not live yet; the loops begin at 11, so no real result can be mistaken for it.
  std::uint64_t live_at = 0;
  for (std::uint64_t n = 11; n < 5000 && live_at == 0; ++n) {
    if (!seek.Hurries(pictures.At(n, 2000))) live_at = n;
  }
  // Frame 2000 is the first with the final picture, and the count of still frames runs from there.
  EXPECT_EQ(live_at, 2000 + SeekControl::kStillFrames);
  EXPECT_FALSE(seek.to_end());

  // A picture that never stops changing is run through for so long, then played live.
  seek.ToEnd(10);
  live_at = 0;
  // The picture would stand still only at frame 1,000,000, beyond the loop's end, so just the
  // search limit can stop this run. The limit counts from the frame given to `ToEnd`.
  for (std::uint64_t n = 11; n < 100'000 && live_at == 0; ++n) {
    if (!seek.Hurries(pictures.At(n, 1'000'000))) live_at = n;
  }
  EXPECT_EQ(live_at, 10 + SeekControl::kEndSearchFrames);

  // Pressed again, the key stops the run to the end.
  seek.ToEnd(10);
  seek.ToEnd(11);
  EXPECT_FALSE(seek.Hurries(pictures.At(12, 1'000'000)));
}

// The seek to the next part runs on until a part begins after where it went from: a second
// key while it goes on is a part further; a part begun at or before the start (a fresh run
// going through its frames again) is not one; another seek key ends the search.
TEST(HostSeekControl, TheNextPartIsWhereOneBeginsAfterTheFrameSought) {
  Pictures pictures;
  SeekControl seek(0, true);
  seek.ToNextPart(100);
  seek.ToNextPart(101);
  EXPECT_TRUE(seek.WillHurry(100));
  seek.PartBegins(100);
  seek.PartBegins(107);
  EXPECT_TRUE(seek.Hurries(pictures.At(107, 0)));
  seek.PartBegins(114);
  EXPECT_FALSE(seek.to_next_part());
  EXPECT_FALSE(seek.Hurries(pictures.At(114, 0)));
  EXPECT_EQ(seek.target(), 114u);
  seek.ToNextPart(114);
  EXPECT_EQ(seek.Back(120), Request::kGoBack);
  EXPECT_FALSE(seek.to_next_part());
  // None begins: the search gives up an hour on and plays from there, once said.
  seek.StopAt(0);
  seek.ToNextPart(0);
  std::uint64_t live_at = 0;
  for (std::uint64_t n = 1; n < 300'000 && live_at == 0; ++n) {
    if (!seek.Hurries(pictures.At(n, 0))) live_at = n;
  }
  EXPECT_EQ(live_at, SeekControl::kPartSearchFrames);
  EXPECT_TRUE(seek.TakePartSearchGaveUp());
  EXPECT_FALSE(seek.TakePartSearchGaveUp());
}

TEST(HostSeekKeys, KeysAskTheRunAndTheStateLineSaysWhat) {
  host::SeekKeys keys(0, true);
  EXPECT_FALSE(keys.Press(host::ViewerAction::kPauseResume, 10));
  // The argument says whether frames are being hurried; with false and no notice the line is
  // empty.
  EXPECT_EQ(keys.Words(false), "");
  ASSERT_TRUE(keys.Press(host::ViewerAction::kSeekForward, 10));
  EXPECT_FALSE(keys.going_back());
  // Frame 360 is handed over at 5.15 s.
  EXPECT_EQ(keys.Words(true), "seeking to 0:05.15");
  ASSERT_TRUE(keys.Press(host::ViewerAction::kRestart, 200));
  // Taking the flag also clears it, so one key press starts one fresh run.
  EXPECT_TRUE(keys.TakeGoingBack());
  EXPECT_FALSE(keys.going_back());
  keys.Press(host::ViewerAction::kRunToEnd, 0);
  EXPECT_EQ(keys.Words(true), "seeking to the end");

  host::SeekKeys with_files(0, false);
  with_files.Press(host::ViewerAction::kSeekBack, 1000);
  // A refusal leaves the flag down and sets a notice instead, which stays in the words until it is
  // cleared.
  EXPECT_FALSE(with_files.going_back());
  EXPECT_EQ(with_files.Words(false),
            "no seeking back while --dump, --png, --video or --events take the frames");
  with_files.ClearNotice();
  EXPECT_EQ(with_files.Words(false), "");
}

TEST(HostKeyInput, KeysAreSentRecordedAndKeptUpToASeek) {
  platform::Keyboard keyboard;
  host::KeyRecord record;
  const auto a = *host::FindPcKey("a");
  const auto pause = *host::FindPcKey("pause");
  host::KeyInput(keyboard, 5, record).Send(a, host::KeyTransition::kPress);
  EXPECT_EQ(keyboard.port_value(), 0x1E);
  host::KeyInput(keyboard, 6, record).Send(a, host::KeyTransition::kRepeat);
  host::KeyInput(keyboard, 6, record).Send(pause, host::KeyTransition::kRelease);  // sends nothing
  const auto script = host::ParseKeyScript("esc@4f,b@8f").events;
  host::KeyInput(keyboard, 8, record).Send(script[2]);
  host::KeyInput(keyboard, 9, record).Send(a, host::KeyTransition::kRelease);
  EXPECT_EQ(keyboard.port_value(), 0x9E);
  EXPECT_EQ(record.Text({"run: --time 12:00:00.00"}),
            "# run: --time 12:00:00.00\na:down@5f\na:down@6f\nb:down@8f\na:up@9f\n");

  // Back to frame 8: what was typed before it, then the script from there on.
  std::vector<std::string> texts;
  for (const auto& event : host::KeysToSeekBack(record, script, 8)) texts.push_back(event.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"a:down@5f", "a:down@6f", "b:down@8f", "b:up@9f"}));
  record.DropFrom(6);
  EXPECT_EQ(record.events().size(), 1u);
}

}  // namespace
