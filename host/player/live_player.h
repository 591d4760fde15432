// The live run, written once for every screen. The run loop (RunSession) hands each frame to
// FrontEnd::Present, which the player implements: it decides whether the frame is paced to its
// deadline, held (paused, a hidden page), or gone through without waiting (a seek, --start-at,
// fast-forward); it has the screen show it with the state line's words, waits at the screen
// for the deadline or for input, and sends the user's keys on, to itself when they are viewer
// keys and to the machine through KeyInput (which records them) otherwise. A frame goes
// machine -> RunSession -> outputs and LivePlayer -> Screen (the window, the terminal, the
// page), and a key comes back Screen -> LivePlayer -> KeyInput -> the machine's keyboard.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end.h"
#include "host/inspector/operation_steps.h"
#include "host/inspector/phases.h"
#include "host/player/frame_pacer.h"
#include "host/player/frame_picture.h"
#include "host/player/pacing_stats.h"
#include "host/player/screen.h"
#include "host/player/seek_keys.h"
#include "host/run/host_options.h"

namespace host {

class LivePlayer final : public FrontEnd, private ScreenInput {
 public:
  LivePlayer(std::string title, const HostOptions& options, std::unique_ptr<Screen> screen);
  ~LivePlayer() override;

  Status Present(const platform::Frame& frame, KeyInput& keys) override;
  // A step's fresh run takes the keys that entered before the state it starts from.
  std::uint64_t seek_back_target() const override {
    return stepping_ || step_pending_ ? step_keys_before_ : seek_.target();
  }
  void Starting(const platform::TimeOfDay& time_of_day) override;
  void Finish(const platform::Frame& last) override;
  void Arm(platform::Machine& machine) override;
  Status HoldStopped(platform::Machine& machine) override;
  void Rerunnable(const RunInputs& inputs, const KeyRecord& record) override {
    rerun_ = inputs;
    record_ = &record;
  }

  // What Ctrl+F5 runs on to, chosen with Alt+F5 in this order.
  enum class UntilChoice {
    kDacWrite,
    kMoveIntoVideo,
    kMoveIntoBlock,  // the block the inspector pictures
    kPinnedChange,   // the inspector's pinned byte
    kKeyRead,
    kRetraceWait,
  };
  static constexpr int kUntilChoices = 6;

  // The state line stays this long after a viewer key.
  static constexpr Nanoseconds kStateLineShown = 2'000'000'000;
  // While frames are hurried through, the input is looked at this often.
  static constexpr Nanoseconds kHurriedInputPoll = 2'000'000;
  // While held, the input is looked at this often, so that a stop signal is seen soon.
  static constexpr Nanoseconds kHeldPoll = 20'000'000;

 private:
  // ScreenInput.
  KeyRoute RouteKey(const ScreenKey& key) override;
  void ToMachine(const PcKey& key, KeyTransition transition) override;
  void TogglePause() override { SetPaused(!paused_); }
  bool paused() const override { return paused_; }
  void SetHidden(bool hidden) override { hidden_ = hidden; }
  void StopSeeking() override;

  // A step finer than a frame, from the state shown: a fresh run to it is asked for.
  void RequestStep(const StepGoal& goal);
  // The goal of a choice, from the inspector's pin and block where it needs them; none (and a
  // notice) when there is nothing to go to.
  std::optional<StepGoal> GoalFor(UntilChoice choice);
  // Ends the Present or hold with the fresh run towards the step asked for.
  Status StepRun();
  // Where the inspector's pinned byte got its value, told in its panel (provenance.h).
  void ExplainPinned();
  // After a look at the input: a click on the panel's pinned byte asks for the same.
  void TakeProvenanceAsk();

  void RunViewerAction(ViewerAction action);
  void SetPaused(bool paused);
  bool held() const { return paused_ || hidden_; }
  // The screen's state as the run's: kRunning while it can still show something.
  Status ScreenStatus();
  // The rate of virtual to real time while frames are hurried through, for the state line.
  void MeasureHurry(const platform::Frame& frame, bool hurry, Nanoseconds now);
  void UpdateState(const platform::Frame& frame, bool seeking, Nanoseconds now);
  // Has the screen show the frame, as readied before its wait; true when it did.
  bool Show(const ShownFrame& shown);
  // Stays while the run is held; kRunning when it goes on, a frame is stepped or a stop
  // signal came.
  Status WhileHeld(const platform::Frame& frame);
  // The run starts again from its first frame to go back to the seek's target.
  Status SeekBack();
  // Sends the keys that wait for this frame, as far as they may go in after it.
  void SendWaitingKeys();

  std::string title_;
  // The parts of the show the run has gone through, for the state line and the seeks to the
  // next and the previous part.
  PhaseTracker phases_;
  std::uint64_t phases_taken_ = 0;  // the frame the tracker took last
  bool part_seek_going_ = false;     // a key to a part was pressed; the run is not there yet
  std::unique_ptr<Screen> screen_;
  SeekKeys seek_keys_;
  SeekControl& seek_ = seek_keys_.control();
  FramePacer pacer_;
  PacingStats stats_;

  // The frame being presented and the keys entering after it, while Present runs.
  const platform::Frame* frame_ = nullptr;
  KeyInput* keys_ = nullptr;

  PlayState state_;
  PlayState shown_state_;  // the state the screen was last handed
  FramePicture shown_;     // the picture the screen was last handed
  std::uint64_t shown_number_ = ~std::uint64_t{0};

  bool hurrying_ = false;      // the frame being presented is gone through without waiting
  bool hurried_last_ = false;  // the frame before it was not paced
  bool paused_ = false;
  bool hidden_ = false;
  bool step_requested_ = false;
  bool fast_forward_ = false;

  // Steps finer than a frame (operation_steps.h).
  std::optional<StepWatch> step_;  // asked for, or its fresh run going on
  std::uint64_t step_keys_before_ = 0;
  std::uint64_t step_gives_up_at_ = 0;  // the frame where a step's run stops searching
  bool step_pending_ = false;  // asked for; the fresh run has not begun
  bool stepping_ = false;      // the fresh run towards it: hurried, never held
  UntilChoice until_ = UntilChoice::kDacWrite;
  // Held at the state after an operation, in frame mid_frame_ (the retraces begun by then).
  bool mid_held_ = false;
  bool leave_mid_ = false;  // a key goes on from it to a frame
  std::uint64_t mid_frame_ = 0;
  std::uint64_t mid_operations_ = 0;
  std::string step_words_;
  // What a fresh run of this run needs, for the pinned byte's story.
  std::optional<RunInputs> rerun_;
  const KeyRecord* record_ = nullptr;
  std::uint64_t provenance_asks_ = 0;

  struct HeldViewerKey {
    std::string_view key;
    ViewerAction action;
  };
  // Keys held down as viewer keys: their repeats and releases stay out of the machine as well,
  // even when the modifier goes up first.
  std::vector<HeldViewerKey> viewer_keys_down_;

  struct MachineKey {
    PcKey key;
    KeyTransition transition;
  };
  // A key's release never goes in after the same frame as its press: a program that reads the
  // keyboard's port once a frame would never see the key down. It waits for the next frame, and
  // so does every key after it, to keep their order; a tap that came while the process was not
  // running (a loaded machine) is seen as a tap all the same.
  std::vector<MachineKey> waiting_keys_;
  // Presses for the machine typed while the run is held: they enter after the frame shown,
  // once it goes on, and the state line says they wait.
  std::uint32_t presses_while_held_ = 0;
  // What the screen said of its own viewer key (the screenshot's file), over the state line
  // while it is shown.
  std::string screen_notice_;
  bool keys_help_ = false;  // the viewer's keys over the picture (Ctrl+F1)
  std::vector<std::string_view> pressed_this_frame_;

  Nanoseconds last_draw_ = 0;
  Nanoseconds last_input_ = 0;
  Nanoseconds state_line_until_ = 0;
  double hurry_rate_ = 0;
  Nanoseconds hurry_mark_time_ = 0;
  platform::Tick hurry_mark_tick_ = 0;
  Nanoseconds present_cpu_ = 0;
  Nanoseconds present_wall_ = 0;
};

}  // namespace host
