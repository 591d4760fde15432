// The live player against a scripted screen: which frames are paced, hurried or held, where each
// key goes, and what the state line says. The screen's waits return at once, so a test runs at
// full speed; the input it hands over is scripted per frame.
#include "host/player/live_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/player/key_input.h"
#include "host/player/live_clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace host {
namespace {

ScreenKey Key(std::string_view name, KeyTransition transition, bool ctrl = false) {
  return {*FindPcKey(name), transition, ctrl, false};
}

// What the player asked of the screen.
struct ScreenLog {
  std::vector<std::uint64_t> paced;  // frames waited for until their deadline
  std::vector<Nanoseconds> ahead;    // how far ahead of the wait's start each deadline lay
  std::vector<std::uint64_t> shown;
  std::vector<std::string> words;  // the state's words with each frame shown
  std::vector<std::string> lines;  // and its line
  std::vector<std::uint64_t> restarting;
  // The last frame shown: a retrace's or the state after a step's operation, and its bytes.
  bool last_at_retrace = true;
  std::vector<std::uint8_t> last_video;
  platform::Palette last_palette{};
  std::vector<KeyRoute> routes;
  int inspector_toggles = 0;
  bool finished = false;
};

class ScriptedScreen final : public Screen {
 public:
  ScriptedScreen(ScreenLog& log, bool releases) : log_(log), releases_(releases) {}

  // Input handed over at the first wait at or after frame `frame` (hurried frames may have
  // none).
  std::map<std::uint64_t, std::vector<ScreenKey>> keys_at;
  // Called at every wait while frame `frame` is presented, after its keys.
  std::function<void(std::uint64_t frame, ScreenInput&)> on_wait;

  bool closed = false;
  State state() override { return closed ? State::kClosed : State::kOpen; }
  void FrameTaken(const platform::Frame& frame, ScreenInput&) override { frame_ = frame.number; }
  void WaitUntil(Nanoseconds deadline, ScreenInput& input) override {
    log_.paced.push_back(frame_);
    log_.ahead.push_back(deadline - MonotonicNow());
    Hand(input);
  }
  void WaitForInput(Nanoseconds, ScreenInput& input) override { Hand(input); }
  ShowResult Show(const ShownFrame& shown) override {
    log_.shown.push_back(shown.frame.number);
    log_.words.push_back(shown.state.words);
    log_.lines.push_back(shown.state.line);
    log_.last_at_retrace = shown.frame.at_retrace;
    log_.last_video.assign(shown.frame.video_memory.begin(), shown.frame.video_memory.end());
    log_.last_palette = shown.frame.palette;
    return {};
  }
  // What the screen says of its own viewer keys' work.
  std::string notice;
  bool RunAction(ViewerAction, const platform::Frame&) override {
    pending_notice_ = notice;
    return false;
  }
  std::string TakeNotice() override { return std::exchange(pending_notice_, {}); }
  bool ReportsKeyReleases() const override { return releases_; }
  void Restarting(std::uint64_t target) override { log_.restarting.push_back(target); }
  void ToggleInspector() override { ++log_.inspector_toggles; }
  void Finish(const ShownFrame&) override { log_.finished = true; }

 private:
  void Hand(ScreenInput& input) {
    if (auto keys = keys_at.begin(); keys != keys_at.end() && keys->first <= frame_) {
      for (const ScreenKey& key : keys->second) {
        const KeyRoute route = input.RouteKey(key);
        log_.routes.push_back(route);
        if (route == KeyRoute::kMachine) input.ToMachine(key.key, key.transition);
      }
      keys_at.erase(keys);
    }
    if (on_wait) on_wait(frame_, input);
  }

  ScreenLog& log_;
  bool releases_;
  std::uint64_t frame_ = 0;
  std::string pending_notice_;
};

// A run of frames 0, 1, ... through the player, as RunSession hands them over.
class PlayerRun {
 public:
  explicit PlayerRun(HostOptions options = {}, bool releases = true) {
    auto screen = std::make_unique<ScriptedScreen>(log, releases);
    screen_ = screen.get();
    player_ = std::make_unique<LivePlayer>("test", options, std::move(screen));
  }
  ScriptedScreen& screen() { return *screen_; }

  // Presents frames until `last` or until the player asks for something else than going on.
  FrontEnd::Status Run(std::uint64_t last) {
    for (; next_ <= last; ++next_) {
      const platform::Frame frame{next_,
                                  (next_ + 1) * platform::kTicksPerFrame,
                                  platform::VideoMode::kGraphics320x200,
                                  memory_,
                                  palette_,
                                  0,
                                  true,
                                  nullptr};
      KeyInput input(keyboard_, next_, record);
      const FrontEnd::Status status = player_->Present(frame, input);
      if (status != FrontEnd::Status::kRunning) {
        ++next_;
        return status;
      }
    }
    return FrontEnd::Status::kRunning;
  }
  LivePlayer& player() { return *player_; }
  std::uint64_t next() const { return next_; }
  // The fresh run a seek back asks for: frames 0, 1, ... again.
  void StartAgain() { next_ = 0; }

  ScreenLog log;
  KeyRecord record;
  platform::VideoBytes memory_{};

 private:
  ScriptedScreen* screen_ = nullptr;
  std::unique_ptr<LivePlayer> player_;
  platform::Palette palette_{};
  platform::Keyboard keyboard_;
  std::uint64_t next_ = 0;
};

std::vector<std::string> RecordedTexts(const KeyRecord& record) {
  std::vector<std::string> texts;
  for (const KeyEvent& event : record.events()) texts.push_back(event.text());
  return texts;
}

TEST(LivePlayer, PacesEveryFrameOfAPlainRun) {
  PlayerRun run;
  run.Run(4);
  EXPECT_EQ(run.log.paced, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  // Unchanged pictures are shown too: the screen decides what an unchanged picture costs.
  EXPECT_EQ(run.log.shown, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
}

TEST(LivePlayer, GoesThroughTheFramesBeforeStartAtWithoutWaiting) {
  HostOptions options;
  options.start_at_frame = 100;
  PlayerRun run(options);
  run.Run(104);
  EXPECT_EQ(run.log.paced, (std::vector<std::uint64_t>{100, 101, 102, 103, 104}));
  ASSERT_FALSE(run.log.shown.empty());
  EXPECT_EQ(run.log.words.front(), "seeking to 0:01.44");
}

// Where each key goes: viewer keys stay out of the machine with their repeats and releases,
// even when Ctrl comes up first; the plain key still reaches it.
TEST(LivePlayer, ViewerKeysAndTheirReleasesStayOutOfTheMachine) {
  struct Case {
    const char* what;
    bool releases;  // the screen reports key releases
    std::vector<ScreenKey> keys;
    std::vector<KeyRoute> routes;
    std::vector<std::string> recorded;
    int inspector_toggles = 0;
  };
  using enum KeyRoute;
  const std::vector<Case> cases = {
      {"a plain key",
       true,
       {Key("f9", KeyTransition::kPress), Key("f9", KeyTransition::kRelease)},
       {kMachine, kMachine},
       {"f9:down@3f", "f9:up@4f"}},
      {"Ctrl+F12 held, Ctrl up first",
       true,
       {Key("f12", KeyTransition::kPress, true), Key("f12", KeyTransition::kRepeat),
        Key("f12", KeyTransition::kRelease)},
       {kViewer, kViewer, kViewer},
       {}},
      {"no releases reported: the viewer key is not held",
       false,
       {Key("f12", KeyTransition::kPress, true), Key("f12", KeyTransition::kRelease)},
       {kViewer, kMachine},
       {"f12:up@3f"}},
      {"Ctrl+F8, the inspector's key, goes to the screen",
       true,
       {Key("f8", KeyTransition::kPress, true), Key("f8", KeyTransition::kRelease, true)},
       {kViewer, kViewer},
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run({}, c.releases);
    run.screen().keys_at[3] = c.keys;
    run.Run(5);
    EXPECT_EQ(run.log.routes, c.routes);
    EXPECT_EQ(RecordedTexts(run.record), c.recorded);
    EXPECT_EQ(run.log.inspector_toggles, c.inspector_toggles);
  }
}

// A program that reads the keyboard's port once a frame sees a key down only if its release
// goes in after a later frame than its press: a tap that reaches the player within one frame
// (the process was not running while it was typed) comes up a frame later, and the keys after
// it wait with it, in order. A seek back forgets what still waits.
TEST(LivePlayer, AKeyComesUpNoSoonerThanAFrameAfterItWentDown) {
  struct Case {
    const char* what;
    std::map<std::uint64_t, std::vector<ScreenKey>> keys_at;
    std::vector<std::string> recorded;
  };
  const ScreenKey a_down = Key("a", KeyTransition::kPress);
  const ScreenKey a_up = Key("a", KeyTransition::kRelease);
  const ScreenKey b_down = Key("b", KeyTransition::kPress);
  const std::vector<Case> cases = {
      {"a tap within one frame", {{3, {a_down, a_up}}}, {"a:down@3f", "a:up@4f"}},
      {"two taps and another key within one frame",
       {{3, {a_down, a_up, a_down, a_up, b_down}}},
       {"a:down@3f", "a:up@4f", "a:down@4f", "a:up@5f", "b:down@5f"}},
      {"a press and a release frames apart", {{3, {a_down}}, {5, {a_up}}},
       {"a:down@3f", "a:up@5f"}},
      {"a seek back", {{400, {a_down, a_up, Key("left", KeyTransition::kPress, true)}}},
       {"a:down@400f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run;
    run.screen().keys_at = c.keys_at;
    while (run.next() <= 410) run.Run(410);
    EXPECT_EQ(RecordedTexts(run.record), c.recorded);
  }
}

TEST(LivePlayer, KeysTypedWhileSeekingAreDropped) {
  HostOptions options;
  options.start_at_frame = 50;
  PlayerRun run(options);
  run.screen().keys_at[0] = {Key("a", KeyTransition::kPress)};
  run.screen().keys_at[50] = {Key("b", KeyTransition::kPress)};
  run.Run(51);
  EXPECT_EQ(run.log.routes, (std::vector<KeyRoute>{KeyRoute::kDropped, KeyRoute::kMachine}));
  ASSERT_EQ(run.record.events().size(), 1u);
  EXPECT_EQ(run.record.events()[0].text(), "b:down@50f");
}

// Paused, the run is held at its frame until a step lets one frame through or a resume.
TEST(LivePlayer, PauseHoldsTheFrameAndStepLetsOneThrough) {
  PlayerRun run;
  run.screen().keys_at[2] = {Key("f9", KeyTransition::kPress, true),
                             Key("f9", KeyTransition::kRelease, true)};
  int waits_held = 0;
  run.screen().on_wait = [&](std::uint64_t frame, ScreenInput& input) {
    if (!input.paused()) return;
    ++waits_held;
    if (frame == 2 && waits_held == 3) {
      input.RouteKey(Key("f10", KeyTransition::kPress, true));  // step
      input.RouteKey(Key("f10", KeyTransition::kRelease, true));
    } else if (frame == 3 && waits_held > 6) {
      input.RouteKey(Key("f9", KeyTransition::kPress, true));  // resume
    }
  };
  run.Run(5);
  // Frame 3, stepped to, has no deadline; the run is paced again from frame 4 on.
  EXPECT_EQ(run.log.paced, (std::vector<std::uint64_t>{0, 1, 2, 4, 5}));
  EXPECT_GT(waits_held, 6);
  // The held frames are shown with the state line's word for it.
  std::vector<std::string> at_frame_3;
  for (std::size_t i = 0; i < run.log.shown.size(); ++i) {
    if (run.log.shown[i] == 3) at_frame_3.push_back(run.log.words[i]);
  }
  ASSERT_FALSE(at_frame_3.empty());
  EXPECT_EQ(at_frame_3.back(), "paused");
}

TEST(LivePlayer, SaysWhatWaitsWhilePausedAndWhatTheScreenDid) {
  PlayerRun run;
  run.screen().notice = "saved test-000001.png and -4x3";
  run.screen().keys_at[1] = {Key("f9", KeyTransition::kPress, true),
                             Key("f9", KeyTransition::kRelease, true)};
  int waits_held = 0;
  std::vector<std::string> words_held;
  run.screen().on_wait = [&](std::uint64_t, ScreenInput& input) {
    if (!input.paused()) return;
    ++waits_held;
    if (waits_held == 4) input.Key(Key("a", KeyTransition::kPress));
    if (waits_held == 5) input.Key(Key("a", KeyTransition::kRelease));
    if (waits_held == 6) input.Key(Key("b", KeyTransition::kPress));
    if (waits_held == 7) {
      input.RouteKey(Key("f12", KeyTransition::kPress, true));  // the screen's screenshot
      input.RouteKey(Key("f12", KeyTransition::kRelease, true));
    }
    if (waits_held == 9) input.RouteKey(Key("f9", KeyTransition::kPress, true));  // resume
  };
  run.Run(3);
  const auto shown_with = [&](const std::string& words) {
    return std::find(run.log.words.begin(), run.log.words.end(), words) != run.log.words.end();
  };
  // A key typed for the machine while paused enters when the run goes on: it waits, and the
  // state line says so.
  EXPECT_TRUE(shown_with("paused"));
  EXPECT_TRUE(shown_with("paused: key waits"));
  EXPECT_TRUE(shown_with("paused: keys wait"));
  EXPECT_EQ(RecordedTexts(run.record).front(), "a:down@1f");
  // The screen's word on its own key takes the state line.
  EXPECT_NE(std::find(run.log.lines.begin(), run.log.lines.end(), run.screen().notice),
            run.log.lines.end());
}

TEST(LivePlayer, CtrlF1ShowsTheKeysUnderTheStateLineUntilPressedAgain) {
  PlayerRun run;
  run.screen().keys_at[1] = {Key("f1", KeyTransition::kPress, true),
                             Key("f1", KeyTransition::kRelease, true)};
  run.screen().keys_at[4] = {Key("f1", KeyTransition::kPress, true),
                             Key("f1", KeyTransition::kRelease, true)};
  run.screen().keys_at[5] = {Key("f1", KeyTransition::kPress),
                             Key("f1", KeyTransition::kRelease)};
  run.Run(6);
  ASSERT_EQ(run.log.lines.size(), 7u);
  // Shown from the frame after the key, as every state change is; every line fits the band.
  for (const std::size_t frame : {2u, 3u, 4u}) {
    const std::string& line = run.log.lines[frame];
    EXPECT_EQ(line.rfind("test  ", 0), 0u) << line;
    EXPECT_NE(line.find("\nCtrl+F9     pause, resume\n"), std::string::npos) << line;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 48u) << line.substr(start, end - start);
    }
  }
  // Pressed again, the keys go; the state line stays its two seconds after a viewer key.
  EXPECT_EQ(run.log.lines[5].find('\n'), std::string::npos) << run.log.lines[5];
  // Ctrl+F1 is the viewer's; F1 alone is the program's.
  const std::vector<std::string> recorded = RecordedTexts(run.record);
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.front().rfind("f1:down@5f", 0), 0u) << recorded.front();
}

TEST(LivePlayer, SeekingForwardHurriesToTheTargetThenPaces) {
  PlayerRun run;
  run.screen().keys_at[10] = {Key("right", KeyTransition::kPress, true)};
  run.Run(400);
  // Frame 10's key sets the target 350 frames on; the frames between go by unpaced.
  std::vector<std::uint64_t> expected;
  for (std::uint64_t frame = 0; frame <= 10; ++frame) expected.push_back(frame);
  for (std::uint64_t frame = 360; frame <= 400; ++frame) expected.push_back(frame);
  EXPECT_EQ(run.log.paced, expected);
}

TEST(LivePlayer, SeekingBackAsksForAFreshRunAndTellsTheScreen) {
  struct Case {
    const char* what;
    HostOptions options;
    FrontEnd::Status status;
    std::vector<std::uint64_t> restarting;
  };
  HostOptions with_files;
  with_files.png_dir = "frames";
  HostOptions with_events;
  with_events.events_path = "events.tsv";
  const std::vector<Case> cases = {
      {"a plain run", {}, FrontEnd::Status::kSeekBack, {50}},
      // A second run would write the frames to the files again.
      {"files take the frames", with_files, FrontEnd::Status::kRunning, {}},
      {"the events file takes the frames", with_events, FrontEnd::Status::kRunning, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run(c.options);
    run.screen().keys_at[400] = {Key("left", KeyTransition::kPress, true)};
    EXPECT_EQ(run.Run(410), c.status);
    EXPECT_EQ(run.log.restarting, c.restarting);
    if (c.status == FrontEnd::Status::kSeekBack) {
      EXPECT_EQ(run.player().seek_back_target(), 50u);
    }
  }
}

TEST(LivePlayer, SaysWhySeekingBackIsRefused) {
  HostOptions options;
  options.video_path = "run.mp4";
  PlayerRun run(options);
  run.screen().keys_at[400] = {Key("home", KeyTransition::kPress, true)};
  run.Run(402);
  ASSERT_GE(run.log.words.size(), 2u);
  EXPECT_EQ(run.log.words.back(),
            "no seeking back while --dump, --png, --video or --events take the frames");
}

// Ctrl+F7 while paused goes one frame back by a fresh run, held paused at the frame before; at
// the first frame, while playing and while files take the frames it asks for no fresh run.
TEST(LivePlayer, StepBackHoldsAFreshRunAtTheFrameBefore) {
  struct Case {
    const char* what;
    std::uint64_t pressed_at;
    bool paused;
    bool files;
    std::uint64_t held_at;  // where the run is held after the key (or plays on from)
    std::string words;      // the state's words there
  };
  const std::vector<Case> cases = {
      {"paused", 5, true, false, 4, "paused"},
      {"paused at the first frame", 0, true, false, 0, "at the first frame"},
      {"playing", 5, false, false, 5, ""},
      {"files take the frames", 5, true, true, 5,
       "no seeking back while --dump, --png, --video or --events take the frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions options;
    options.start_at_frame = c.pressed_at;
    options.window.start_paused = c.paused;
    if (c.files) options.dump_dir = "frames";
    PlayerRun run(options);
    run.screen().keys_at[c.pressed_at] = {Key("f7", KeyTransition::kPress, true),
                                          Key("f7", KeyTransition::kRelease, true)};
    int held_waits = 0;
    run.screen().on_wait = [&](std::uint64_t, ScreenInput& input) {
      if (input.paused() && ++held_waits == 5) input.TogglePause();
    };
    const bool goes_back = c.held_at < c.pressed_at;
    const std::uint64_t last = c.pressed_at + 3;
    ASSERT_EQ(run.Run(last), goes_back ? FrontEnd::Status::kSeekBack : FrontEnd::Status::kRunning);
    if (goes_back) {
      EXPECT_EQ(run.log.restarting, std::vector<std::uint64_t>{c.held_at});
      EXPECT_EQ(run.player().seek_back_target(), c.held_at);
      run.log = {};
      held_waits = 0;
      run.StartAgain();
      ASSERT_EQ(run.Run(last), FrontEnd::Status::kRunning);
    } else {
      EXPECT_TRUE(run.log.restarting.empty());
    }
    // The frames before the one held go by unpaced; it is held (shown with the words) until the
    // resume, and the run is paced from the next frame on.
    std::vector<std::uint64_t> paced;
    for (std::uint64_t frame = c.held_at + (c.paused ? 1 : 0); frame <= last; ++frame) {
      paced.push_back(frame);
    }
    EXPECT_EQ(run.log.paced, paced);
    std::vector<std::string> words_there;
    for (std::size_t i = 0; i < run.log.shown.size(); ++i) {
      if (run.log.shown[i] == c.held_at) words_there.push_back(run.log.words[i]);
    }
    EXPECT_NE(std::find(words_there.begin(), words_there.end(), c.words), words_there.end());
  }
}

// Fast-forward lasts while Ctrl+F11 is held, so it needs the key's release: a screen that
// reports none (a plain terminal) keeps pacing.
TEST(LivePlayer, FastForwardLastsWhileHeldWhereReleasesAreReported) {
  for (const bool releases : {true, false}) {
    SCOPED_TRACE(releases ? "releases reported" : "no releases");
    PlayerRun run({}, releases);
    run.screen().keys_at[5] = {Key("f11", KeyTransition::kPress, true)};
    // Fast-forwarded frames look at the input only every few milliseconds: the release comes
    // at one of them.
    run.screen().keys_at[60] = {Key("f11", KeyTransition::kRelease)};
    while (!run.screen().keys_at.empty() && run.next() < 100'000'000) run.Run(run.next());
    const std::uint64_t released = run.next() - 1;
    run.Run(released + 10);
    std::vector<std::uint64_t> expected;
    for (std::uint64_t frame = 0; frame <= released + 10; ++frame) {
      // Paced up to the key, then not until a frame after its release.
      if (!releases || frame <= 5 || frame > released) expected.push_back(frame);
    }
    EXPECT_EQ(run.log.paced, expected);
  }
}

// Running to the end stops where the picture has stood still for 3 s; the run goes on live from
// there at once, not after as long as the search went (the machine here shows one picture).
TEST(LivePlayer, TheRunGoesOnLiveAtOnceWhereTheRunToTheEndStops) {
  PlayerRun run;
  run.screen().keys_at[3] = {Key("end", KeyTransition::kPress, true),
                             Key("end", KeyTransition::kRelease, true)};
  run.Run(3 + SeekControl::kStillFrames + 20);
  ASSERT_GE(run.log.paced.size(), 5u);
  // The first frame after the key is remembered; 3 s of frames showing the same picture follow.
  EXPECT_EQ(run.log.paced[4], 4 + SeekControl::kStillFrames);
  // The scripted waits take no time: what counts is the deadline of the first paced frame.
  EXPECT_LE(run.log.ahead[4], kFrameNanoseconds);
}

// A hidden page holds the run as a pause does, without pausing it.
TEST(LivePlayer, AHiddenScreenHoldsTheRun) {
  PlayerRun run;
  int held_waits = 0;
  run.screen().on_wait = [&](std::uint64_t frame, ScreenInput& input) {
    if (frame == 1 && held_waits == 0) input.SetHidden(true);
    if (frame == 1 && ++held_waits == 5) input.SetHidden(false);
  };
  run.Run(3);
  EXPECT_EQ(held_waits, 5);
  EXPECT_NE(std::find(run.log.words.begin(), run.log.words.end(), "hidden"), run.log.words.end());
}

// Paints row n with n and sets DAC entry n in frame n: four operations a frame (a move, a
// DAC write, a wait in which frame n is handed over, a key read).
void Stripes(platform::Machine& pc) {
  pc.SetVideoMode(0x13);
  std::vector<std::uint8_t> row(320);
  for (std::uint8_t n = 0;; ++n) {
    std::fill(row.begin(), row.end(), n);
    pc.MoveBytes(row, static_cast<std::uint16_t>(320 * (n % 200)));
    pc.SetDacEntry(n, n, static_cast<std::uint8_t>(63 - n % 64), 0);
    pc.WaitRetraceStart();
    pc.ReadScanCode();
  }
}

// The host's loop around the player on real machines: a fresh one for every seek back or
// step, the step's watch set on it, and the state a stopped run left held by the player.
FrontEnd::Status PlayStripes(LivePlayer& player, KeyRecord& record, int runs) {
  struct Sink final : platform::FrameSink {
    LivePlayer& player;
    KeyRecord& record;
    FrontEnd::Status status = FrontEnd::Status::kRunning;
    Sink(LivePlayer& p, KeyRecord& r) : player(p), record(r) {}
    Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
      KeyInput input(keyboard, frame.number, record);
      status = player.Present(frame, input);
      return status == FrontEnd::Status::kRunning ? Next::kContinue : Next::kStop;
    }
  };
  FrontEnd::Status status = FrontEnd::Status::kRunning;
  for (int run = 0; run < runs; ++run) {
    Sink sink(player, record);
    platform::Machine machine({}, &sink);
    player.Arm(machine);
    try {
      Stripes(machine);
    } catch (const platform::OperationStop&) {
      sink.status = player.HoldStopped(machine);
    } catch (const platform::HostStop&) {
    }
    status = sink.status;
    if (status != FrontEnd::Status::kSeekBack) break;
  }
  return status;
}

TEST(LivePlayer, StepsAnOperationAndOnToADacWriteShowingTheStateAfterEach) {
  HostOptions options;
  options.start_at_frame = 3;
  options.window.start_paused = true;
  ScreenLog log;
  auto owned = std::make_unique<ScriptedScreen>(log, true);
  ScriptedScreen& screen = *owned;
  LivePlayer player("test", options, std::move(owned));
  KeyRecord record;

  struct Seen {
    bool at_retrace;
    std::string words;
    std::string line;
    std::vector<std::uint8_t> video;
    platform::Palette palette;
  };
  std::vector<Seen> seen;  // what was shown when each key was pressed
  const std::vector<std::string_view> keys = {"f6", "f5", "f10"};
  std::size_t next_key = 0;
  std::size_t last_shown = 0;
  screen.on_wait = [&](std::uint64_t, ScreenInput& input) {
    // One key per state held, once it has been shown; hurried frames go by meanwhile.
    if (!input.paused() || log.shown.size() == last_shown) return;
    const std::string& words = log.words.back();
    if (words != "paused" && words.rfind("after ", 0) != 0) return;
    last_shown = log.shown.size();
    seen.push_back({log.last_at_retrace, log.words.back(), log.lines.back(), log.last_video,
                    log.last_palette});
    if (next_key == keys.size()) {
      screen.closed = true;
      return;
    }
    const std::string_view key = keys[next_key++];
    input.Key(Key(key, KeyTransition::kPress, true));
    input.Key(Key(key, KeyTransition::kRelease, true));
  };
  EXPECT_EQ(PlayStripes(player, record, 10), FrontEnd::Status::kClosed);
  ASSERT_EQ(seen.size(), 4u);

  const auto row_painted = [](const Seen& s, std::uint8_t n) {
    return std::all_of(s.video.begin() + 320 * n, s.video.begin() + 320 * (n + 1),
                       [n](std::uint8_t byte) { return byte == n; });
  };
  // Held at frame 3's handover: rows 0-3 and entries 0-3 written, the fourth wait not ended.
  EXPECT_TRUE(seen[0].at_retrace);
  EXPECT_TRUE(row_painted(seen[0], 3));
  EXPECT_FALSE(row_painted(seen[0], 4));
  // Ctrl+F6: the wait ends (operation 15); nothing more is written yet.
  EXPECT_FALSE(seen[1].at_retrace);
  EXPECT_EQ(seen[1].words, "after wait");
  EXPECT_NE(seen[1].line.find("op 15: retrace wait"), std::string::npos) << seen[1].line;
  EXPECT_TRUE(seen[1].video == seen[0].video);
  EXPECT_TRUE(seen[1].palette == seen[0].palette);
  // Ctrl+F5 on to the next DAC write: the key read, row 4's move, entry 4's write (op 18).
  EXPECT_FALSE(seen[2].at_retrace);
  EXPECT_EQ(seen[2].words, "after DAC write");
  EXPECT_NE(seen[2].line.find("op 18: DAC write of entry 4"), std::string::npos) << seen[2].line;
  EXPECT_TRUE(row_painted(seen[2], 4));
  EXPECT_FALSE(row_painted(seen[2], 5));
  EXPECT_EQ(seen[2].palette[4], (platform::DacEntry{4, 59, 0}));
  EXPECT_NE(seen[1].palette[4], (platform::DacEntry{4, 59, 0}));
  // Ctrl+F10 from there: the next handover, frame 4's, by a fresh run.
  EXPECT_TRUE(seen[3].at_retrace);
  EXPECT_TRUE(seen[3].video == seen[2].video);
  EXPECT_EQ(log.restarting, (std::vector<std::uint64_t>{4, 4, 4}));
}

}  // namespace
}  // namespace host
