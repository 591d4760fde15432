#include "host/player/live_player.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/inspector/inspector.h"
#include "host/player/live_clock.h"
#include "host/player/play_state_text.h"
#include "host/run_session.h"

namespace host {

namespace {

// Shift, Ctrl, Alt and the Windows keys go down for the viewer's keys as often as for the
// program: alone, they are not told as waiting.
// The viewer's keys in lines of at most 48 characters, the width the state line has room for.
constexpr std::string_view kKeysHelp =
    "Ctrl+F1     these keys, on and off\n"
    "Ctrl+F9     pause, resume\n"
    "Ctrl+F10    one frame on, while paused\n"
    "Ctrl+F7     one frame back, while paused\n"
    "Ctrl+F6     one operation on, while paused\n"
    "Ctrl+F5     on to the next of Alt+F5's choice\n"
    "Ctrl+Right  5 s on        Ctrl+Left  5 s back\n"
    "Ctrl+Down   next part     Ctrl+Up    part back\n"
    "Ctrl+Home   the start     Ctrl+End   the end\n"
    "Ctrl+F11    fast-forward, while held\n"
    "Ctrl+F8     the inspector beside the picture\n"
    "Alt+F6      where the pinned byte came from\n"
    "Ctrl+F12    a screenshot\n"
    "Alt+Enter   fullscreen; a double-click too\n"
    "Other keys go to the program.";

// What a step stopped after, in the state line's words (at most 12 characters).
std::string_view OperationWord(platform::OperationKind kind) {
  switch (kind) {
    case platform::OperationKind::kRetraceWait:
      return "wait";
    case platform::OperationKind::kKeyWait:
      return "key wait";
    case platform::OperationKind::kDacWrite:
      return "DAC write";
    case platform::OperationKind::kDacRead:
      return "DAC read";
    case platform::OperationKind::kKeyRead:
      return "key read";
    case platform::OperationKind::kVideoRead:
      return "video read";
    case platform::OperationKind::kVideoWrite:
      return "store";
    case platform::OperationKind::kBlockMove:
      return "move";
  }
  return "operation";
}

std::string_view UntilName(LivePlayer::UntilChoice choice) {
  switch (choice) {
    case LivePlayer::UntilChoice::kDacWrite:
      return "DAC write";
    case LivePlayer::UntilChoice::kMoveIntoVideo:
      return "move into video memory";
    case LivePlayer::UntilChoice::kMoveIntoBlock:
      return "move into the inspector's block";
    case LivePlayer::UntilChoice::kPinnedChange:
      return "pinned byte change";
    case LivePlayer::UntilChoice::kKeyRead:
      return "key read";
    case LivePlayer::UntilChoice::kRetraceWait:
      return "retrace wait";
  }
  return "";
}

bool IsModifier(std::string_view name) {
  return name == "lshift" || name == "rshift" || name == "lctrl" || name == "rctrl" ||
         name == "lalt" || name == "ralt" || name == "lwin" || name == "rwin";
}

}  // namespace

LivePlayer::LivePlayer(std::string title, const HostOptions& options,
                       std::unique_ptr<Screen> screen)
    : title_(std::move(title)),
      phases_(title_),
      screen_(std::move(screen)),
      // A second run would write the frames to the files again.
      seek_keys_(options.start_at_frame, !options.dump_dir && !options.png_dir &&
                                             !options.video_path && !options.events_path),
      // Paused from the start, not from the first live frame on, so that a pause or resume
      // made while seeking is kept: the seek goes on regardless and stops where it was asked.
      paused_(options.window.start_paused) {
  screen_->Attach(*this);
  if (paused_) screen_->PauseChanged(true);
}

LivePlayer::~LivePlayer() {
  stats_.SetReanchors(pacer_.reanchors());
  screen_->WriteStats(stats_);
}

void LivePlayer::Starting(const platform::TimeOfDay& time_of_day) {
  screen_->Starting(time_of_day);
}

void LivePlayer::Finish(const platform::Frame& last) {
  if (screen_->state() == Screen::State::kLost) return;
  screen_->Finish(ShownFrame{last, state_, !shown_.Same(last), false});
}

FrontEnd::Status LivePlayer::ScreenStatus() {
  switch (screen_->state()) {
    case Screen::State::kOpen:
      return Status::kRunning;
    case Screen::State::kClosed:
      return Status::kClosed;
    case Screen::State::kLost:
      return Status::kDisplayLost;
  }
  return Status::kDisplayLost;
}

FrontEnd::Status LivePlayer::Present(const platform::Frame& frame, KeyInput& keys) {
  frame_ = &frame;
  keys_ = &keys;
  SendWaitingKeys();
  presses_while_held_ = 0;
  // Every frame, sought through or not: a part begun here ends a seek to the next one.
  if (frame.number != phases_taken_ || phases_.marks().empty()) {
    phases_taken_ = frame.number;
    phases_.Take(frame);
    if (phases_.PartBeganAt(frame.number)) {
      seek_.PartBegins(frame.number);
    }
  }
  if (const Status status = ScreenStatus(); status != Status::kRunning) return status;
  screen_->FrameTaken(frame, *this);
  const Nanoseconds cpu_start = ThreadCpuNow();
  present_cpu_ = 0;
  present_wall_ = 0;
  const Nanoseconds now = MonotonicNow();
  // Before --start-at, and while seeking, the run goes on without waiting, as while
  // fast-forwarding; a held run is held only once the seek has come where it was going.
  if (stepping_ && frame.number >= step_gives_up_at_) {
    // Nothing sought within the search's frames, or one operation that never ends (a wait
    // for a key that does not come): held here, at a frame.
    stepping_ = false;
    step_->Cancel();
    seek_.StopAt(frame.number);
    screen_notice_ = "none of those within 10 min";
    state_line_until_ = now + kStateLineShown;
  }
  const bool seeking = seek_.Hurries(frame) || stepping_;
  if (seek_.TakePartSearchGaveUp()) {
    screen_notice_ = "no next part within an hour";
    state_line_until_ = now + kStateLineShown;
  }
  const bool hurry = fast_forward_ || seeking;
  hurrying_ = hurry;
  const bool held_here = held() && !seeking;
  // Held (stepping), fast-forwarded and sought-through frames have no deadline; the pacer
  // re-anchors when any of them ends.
  const bool paced = !held_here && !hurry;
  MeasureHurry(frame, hurry, now);
  // However a hurry ends (the target reached, fast-forward let go, the run to the end stopping
  // where the picture stood still), the first frame paced again is due now: the deadlines
  // before it were passed long ago, or lie as far ahead as the hurry went.
  const bool hurried_before = std::exchange(hurried_last_, hurry || held_here);
  if (paced && hurried_before) pacer_.Reanchor(frame.tick, now);
  const Nanoseconds redraw = screen_->HurriedRedraw();
  // Hurried frames go by at hundreds of times real time: most are neither shown nor followed
  // by a look at the input, which would cost more than running the machine.
  if (hurry && !held_here && (fast_forward_ || stepping_ || seek_.WillHurry(frame.number + 1)) &&
      now - last_draw_ < redraw && now - last_input_ < kHurriedInputPoll) {
    stats_.RecordSkipped();
    return Status::kRunning;
  }
  last_input_ = now;
  const Nanoseconds deadline = paced ? pacer_.DeadlineFor(frame.tick, now) : now;
  UpdateState(frame, seeking, now);
  bool show = !(hurry && !held_here) || now - last_draw_ >= redraw;
  show = show && screen_->WantsFrame(deadline, paced);
  const ShownFrame shown{frame, state_, !shown_.Same(frame), hurry && !held_here};
  if (show) screen_->Prepare(shown);
  Nanoseconds host_cpu = ThreadCpuNow() - cpu_start;
  if (paced) screen_->WaitUntil(deadline, *this);
  const Nanoseconds cpu_after_wait = ThreadCpuNow();
  if (paced) stats_.RecordLateness(MonotonicNow() - deadline);
  if (const Status status = ScreenStatus(); status != Status::kRunning) return status;
  // The run ends at this frame; the run loop sees the signal.
  if (PendingStopSignal() != 0) return Status::kRunning;
  if (seek_keys_.TakeGoingBack()) return SeekBack();
  if (step_pending_) return StepRun();
  if (show) {
    Show(shown);
  } else {
    stats_.RecordSkipped();
  }
  // One look at the input a frame, after the present (the window's event pump costs as much
  // as a small present).
  screen_->WaitForInput(0, *this);
  TakeProvenanceAsk();
  if (const Status status = ScreenStatus(); status != Status::kRunning) return status;
  if (seek_keys_.TakeGoingBack()) return SeekBack();
  if (step_pending_) return StepRun();
  host_cpu += ThreadCpuNow() - cpu_after_wait - present_cpu_;
  if (paced) stats_.RecordCpu(host_cpu, present_cpu_, present_wall_);
  if (held() && !stepping_ && !seek_.WillHurry(frame.number)) return WhileHeld(frame);
  return Status::kRunning;
}

bool LivePlayer::Show(const ShownFrame& shown) {
  const platform::Frame& frame = shown.frame;
  const ShowResult result = screen_->Show(shown);
  present_cpu_ += result.present_cpu;
  present_wall_ += result.present_wall;
  switch (result.outcome) {
    case ShowResult::Outcome::kLeftOut:
      stats_.RecordSkipped();
      return false;
    case ShowResult::Outcome::kUnchanged:
      stats_.RecordUnchanged();
      break;
    case ShowResult::Outcome::kShown:
      stats_.RecordPresented();
      last_draw_ = MonotonicNow();
      break;
  }
  shown_.Remember(frame);
  shown_number_ = frame.number;
  shown_state_ = state_;
  return true;
}

FrontEnd::Status LivePlayer::WhileHeld(const platform::Frame& frame) {
  step_requested_ = false;
  // The held frame is shown whole, whatever was left out before it.
  bool drawn = false;
  while (held() && !step_requested_ && !step_pending_ && !seek_keys_.going_back() &&
         !seek_.WillHurry(frame.number + 1)) {
    if (PendingStopSignal() != 0) return Status::kRunning;
    if (const Status status = ScreenStatus(); status != Status::kRunning) return status;
    UpdateState(frame, false, MonotonicNow());
    const bool state_changed = state_.line != shown_state_.line ||
                               state_.over_picture != shown_state_.over_picture ||
                               state_.words != shown_state_.words;
    if (!drawn || shown_number_ != frame.number || state_changed || screen_->NeedsRedraw()) {
      drawn = Show(ShownFrame{frame, state_, !shown_.Same(frame), false});
    }
    screen_->WaitForInput(kHeldPoll, *this);
    TakeProvenanceAsk();
  }
  if (const Status status = ScreenStatus(); status != Status::kRunning) return status;
  if (seek_keys_.TakeGoingBack()) return SeekBack();
  if (step_pending_) return StepRun();
  // Going on: the next frame is due one frame period from now.
  if (!held()) pacer_.Reanchor(frame.tick, MonotonicNow());
  return Status::kRunning;
}

void LivePlayer::MeasureHurry(const platform::Frame& frame, bool hurry, Nanoseconds now) {
  if (!hurry) {
    hurry_rate_ = 0;
    hurry_mark_time_ = 0;
    return;
  }
  if (hurry_mark_time_ == 0) {
    hurry_mark_time_ = now;
    hurry_mark_tick_ = frame.tick;
    return;
  }
  // Virtual time gone through per second of real time, over the last half second or so.
  if (const Nanoseconds wall = now - hurry_mark_time_; wall >= 500'000'000) {
    hurry_rate_ = static_cast<double>(TicksToNanoseconds(frame.tick - hurry_mark_tick_)) /
                  static_cast<double>(wall);
    hurry_mark_time_ = now;
    hurry_mark_tick_ = frame.tick;
  }
}

void LivePlayer::UpdateState(const platform::Frame& frame, bool seeking, Nanoseconds now) {
  if (seek_keys_.has_notice() && now >= state_line_until_) seek_keys_.ClearNotice();
  // At most 18 characters, so that the line fits the window's 48 columns.
  std::string words = stepping_ && step_ ? "to " + StepGoalName(step_->goal().kind)
                      : mid_held_ && !seek_keys_.has_notice() ? step_words_
                                                              : seek_keys_.Words(seeking);
  if (words.empty() && fast_forward_) {
    words = hurry_rate_ >= 1
                ? std::string("x").append(std::to_string(static_cast<std::uint64_t>(hurry_rate_)))
                : "fast-forward";
  } else if (words.empty() && paused_) {
    words = presses_while_held_ == 0 ? "paused"
            : presses_while_held_ == 1 ? "paused: key waits"
                                       : "paused: keys wait";
  } else if (words.empty() && hidden_) {
    words = "hidden";
  }
  if (now >= state_line_until_) screen_notice_.clear();
  state_.notice = screen_notice_;
  state_.over_picture =
      paused_ || hidden_ || seeking || fast_forward_ || keys_help_ || now < state_line_until_;
  state_.phase = phases_.phase();
  state_.part_begins = phases_.PartBeganAt(frame.number);
  if (part_seek_going_ && !seeking && !seek_.to_next_part() && !seek_keys_.going_back()) {
    part_seek_going_ = false;
    ++state_.part_seeks;
  }
  // Most frames of a run show no state line: it is made only while it is to be seen.
  state_.line = !screen_notice_.empty() ? screen_notice_
                : state_.over_picture   ? StateLineText(title_, frame.number, frame.tick, words)
                                        : std::string();
  // The part of the show on a line of its own: the line above has no room for it.
  if (state_.over_picture && screen_notice_.empty() && !state_.phase.empty()) {
    state_.line.append("\n").append(state_.phase);
  }
  // The keys under the state line, while asked for.
  if (keys_help_) state_.line.append("\n").append(kKeysHelp);
  state_.words = std::move(words);
  state_.paused = paused_;
}

KeyRoute LivePlayer::RouteKey(const ScreenKey& key) {
  const auto down =
      std::find_if(viewer_keys_down_.begin(), viewer_keys_down_.end(),
                   [&](const HeldViewerKey& held) { return held.key == key.key.name; });
  if (down != viewer_keys_down_.end()) {
    if (key.transition == KeyTransition::kRelease) {
      if (down->action == ViewerAction::kFastForward) fast_forward_ = false;
      viewer_keys_down_.erase(down);
    }
    return KeyRoute::kViewer;
  }
  if (key.transition == KeyTransition::kPress) {
    if (const ViewerAction action = ViewerActionFor(key.key.name, key.ctrl, key.alt);
        action != ViewerAction::kNone) {
      // Where no release is reported, the key is not held: it would stay down for good.
      if (screen_->ReportsKeyReleases()) viewer_keys_down_.push_back({key.key.name, action});
      RunViewerAction(action);
      return KeyRoute::kViewer;
    }
  }
  // While seeking the machine runs on keys recorded before: what is typed meanwhile is not
  // seen by it.
  if (hurrying_) return KeyRoute::kDropped;
  return KeyRoute::kMachine;
}

void LivePlayer::ToMachine(const PcKey& key, KeyTransition transition) {
  if (keys_ == nullptr) return;
  if (transition == KeyTransition::kPress && held() && !IsModifier(key.name)) {
    ++presses_while_held_;
  }
  const bool pressed_here =
      std::find(pressed_this_frame_.begin(), pressed_this_frame_.end(), key.name) !=
      pressed_this_frame_.end();
  if (!waiting_keys_.empty() || (transition == KeyTransition::kRelease && pressed_here)) {
    waiting_keys_.push_back({key, transition});
    return;
  }
  if (transition == KeyTransition::kPress) pressed_this_frame_.push_back(key.name);
  keys_->Send(key, transition);
}

void LivePlayer::SendWaitingKeys() {
  pressed_this_frame_.clear();
  std::vector<MachineKey> waiting = std::move(waiting_keys_);
  waiting_keys_.clear();
  for (const MachineKey& waiting_key : waiting) ToMachine(waiting_key.key, waiting_key.transition);
}

FrontEnd::Status LivePlayer::SeekBack() {
  // A seek key while a step's run went on: the seek wins.
  stepping_ = false;
  step_.reset();
  // What was typed after the target is forgotten, and so is what still waits to go in.
  waiting_keys_.clear();
  screen_->Restarting(seek_.target());
  return Status::kSeekBack;
}

void LivePlayer::RunViewerAction(ViewerAction action) {
  const Nanoseconds now = MonotonicNow();
  state_line_until_ = now + kStateLineShown;
  if (frame_ == nullptr) return;
  // A frame back, as a frame on, is a step of a paused run.
  if (action == ViewerAction::kStepBack && !paused_) return;
  if (action == ViewerAction::kNextPart || action == ViewerAction::kPreviousPart) {
    part_seek_going_ = true;
  }
  if (seek_keys_.Press(action, frame_->number)) {
    // Held after an operation, the machine that made it is gone: every seek is a fresh run.
    if (mid_held_) leave_mid_ = true;
    return;
  }
  switch (action) {
    case ViewerAction::kPauseResume:
      SetPaused(!paused_);
      if (mid_held_) leave_mid_ = true;
      return;
    case ViewerAction::kStepFrame:
      if (paused_) step_requested_ = true;
      if (mid_held_) leave_mid_ = true;
      return;
    case ViewerAction::kStepOperation:
      if (paused_) RequestStep(StepGoal{});
      return;
    case ViewerAction::kRunUntil:
      if (!paused_) return;
      if (const std::optional<StepGoal> goal = GoalFor(until_)) RequestStep(*goal);
      return;
    case ViewerAction::kExplainPinned:
      ExplainPinned();
      return;
    case ViewerAction::kChooseUntil:
      until_ = static_cast<UntilChoice>((static_cast<int>(until_) + 1) % kUntilChoices);
      screen_notice_ = "Ctrl+F5 runs to: " + std::string(UntilName(until_));
      return;
    case ViewerAction::kFastForward:
      // Fast-forward lasts while the key is held: it needs the key's release.
      if (screen_->ReportsKeyReleases()) fast_forward_ = true;
      return;
    case ViewerAction::kInspector:
      screen_->ToggleInspector();
      return;
    case ViewerAction::kKeysHelp:
      keys_help_ = !keys_help_;
      return;
    case ViewerAction::kScreenshot:
    case ViewerAction::kFullscreen:
      if (screen_->RunAction(action, *frame_)) pacer_.Reanchor(frame_->tick, MonotonicNow());
      screen_notice_ = screen_->TakeNotice();
      // Shown for as long from now, after the time the action took.
      state_line_until_ = MonotonicNow() + kStateLineShown;
      return;
    case ViewerAction::kPreviousPart:
      seek_keys_.PressPreviousPart(
          frame_->number, PreviousPartStart(phases_.marks(), seek_.from(frame_->number)));
      if (mid_held_) leave_mid_ = true;
      return;
    case ViewerAction::kSeekForward:
    case ViewerAction::kSeekBack:
    case ViewerAction::kStepBack:
    case ViewerAction::kRestart:
    case ViewerAction::kNextPart:
    case ViewerAction::kRunToEnd:  // the seek keys', above
    case ViewerAction::kNone:
      return;
  }
}

std::optional<StepGoal> LivePlayer::GoalFor(UntilChoice choice) {
  const Inspector* inspector = screen_->inspector_model();
  switch (choice) {
    case UntilChoice::kDacWrite:
      return StepGoal{StepGoal::Kind::kNextDacWrite};
    case UntilChoice::kMoveIntoVideo:
      return StepGoal{StepGoal::Kind::kNextBlockMoveInto, -1};
    case UntilChoice::kMoveIntoBlock:
      if (inspector == nullptr || inspector->block_count() == 0) {
        screen_notice_ = "no block: the inspector shows none";
        return std::nullopt;
      }
      return StepGoal{StepGoal::Kind::kNextBlockMoveInto,
                      static_cast<int>(inspector->selected_block())};
    case UntilChoice::kPinnedChange: {
      const std::optional<PixelReadout> pinned =
          inspector != nullptr ? inspector->pinned_pixel() : std::nullopt;
      if (!pinned) {
        screen_notice_ = "no byte pinned in the inspector";
        return std::nullopt;
      }
      // The inspector names its blocks in the order the machine handed them over.
      int buffer = -1;
      for (std::size_t i = 0; i < inspector->block_count() && !pinned->source.empty(); ++i) {
        if (inspector->block_name(i) == pinned->source) buffer = static_cast<int>(i);
      }
      return StepGoal{StepGoal::Kind::kNextPinnedChange, buffer, pinned->offset};
    }
    case UntilChoice::kKeyRead:
      return StepGoal{StepGoal::Kind::kNextKeyRead};
    case UntilChoice::kRetraceWait:
      return StepGoal{StepGoal::Kind::kNextRetraceWait};
  }
  return std::nullopt;
}

void LivePlayer::ExplainPinned() {
  const Inspector* inspector = screen_->inspector_model();
  const std::optional<PixelReadout> pinned =
      inspector != nullptr ? inspector->pinned_pixel() : std::nullopt;
  if (!pinned) {
    screen_notice_ = "no byte pinned in the inspector";
    return;
  }
  if (!rerun_ || record_ == nullptr || frame_ == nullptr) {
    screen_notice_ = "no fresh runs here";
    return;
  }
  // The story is of the state shown: it is held while the panel tells it.
  if (!paused_) SetPaused(true);
  RunInputs inputs = *rerun_;
  inputs.keys = record_->events();
  inputs.frames = (mid_held_ ? mid_frame_ : frame_->number) + 1;
  std::vector<std::string> names;
  ByteRef byte{-1, pinned->offset};
  for (std::size_t i = 0; i < inspector->block_count(); ++i) {
    names.push_back(inspector->block_name(i));
    if (!pinned->source.empty() && inspector->block_name(i) == pinned->source) {
      byte.buffer = static_cast<int>(i);
    }
  }
  // A frame's state is handed over during an operation; a step's, after one.
  const std::uint64_t operations = mid_held_ ? mid_operations_ : frame_->operations;
  const Provenance story =
      ExplainByte(inputs, byte, operations, !mid_held_, pinned->index, names);
  screen_->ShowProvenance(story.lines, frame_->operations);
  screen_notice_ = "where it came from: " + std::to_string(story.chain.size()) +
                   (story.chain.size() == 1 ? " link, " : " links, ") +
                   std::to_string(static_cast<int>(story.seconds * 1000)) + " ms of fresh runs";
}

void LivePlayer::TakeProvenanceAsk() {
  const Inspector* inspector = screen_->inspector_model();
  if (inspector == nullptr || inspector->provenance_asks() == provenance_asks_) return;
  provenance_asks_ = inspector->provenance_asks();
  state_line_until_ = MonotonicNow() + kStateLineShown;
  ExplainPinned();
}

void LivePlayer::RequestStep(const StepGoal& goal) {
  if (!seek_.can_go_back()) {
    screen_notice_ = "no steps while files take the frames";
    return;
  }
  // From the state shown: after an operation, or a frame's handover, whose keys entered
  // after it.
  const std::uint64_t after = mid_held_ ? mid_operations_ : frame_->operations;
  step_keys_before_ = mid_held_ ? mid_frame_ : frame_->number + 1;
  step_.emplace(goal, after);
  step_pending_ = true;
}

FrontEnd::Status LivePlayer::StepRun() {
  step_pending_ = false;
  stepping_ = true;
  step_gives_up_at_ = step_keys_before_ + StepWatch::kSearchFrames;
  waiting_keys_.clear();
  screen_->Restarting(step_keys_before_);
  return Status::kSeekBack;
}

void LivePlayer::Arm(platform::Machine& machine) {
  if (stepping_ && step_) step_->Arm(machine);
}

FrontEnd::Status LivePlayer::HoldStopped(platform::Machine& machine) {
  stepping_ = false;
  const bool found = step_ && step_->found();
  const std::optional<platform::Operation> at =
      step_ ? step_->stopped_at() : std::optional<platform::Operation>{};
  step_.reset();
  const platform::Frame frame = machine.CurrentFrame();
  mid_held_ = true;
  leave_mid_ = false;
  mid_frame_ = frame.number;
  mid_operations_ = machine.operations();
  step_words_ = !found || !at ? std::string("none in 10 min")
                              : "after " + std::string(OperationWord(at->kind));
  if (at) {
    screen_notice_ = "op " + std::to_string(at->number) + ": " + DescribeOperation(*at, machine);
    state_line_until_ = MonotonicNow() + kStateLineShown;
  }
  seek_.StopAt(mid_frame_);
  if (!paused_) SetPaused(true);
  frame_ = &frame;
  keys_ = nullptr;  // the machine is stopped: nothing typed now enters it
  screen_->FrameTaken(frame, *this);
  Status status = Status::kRunning;
  bool drawn = false;
  while (!leave_mid_ && !step_pending_) {
    if (PendingStopSignal() != 0) break;
    if (status = ScreenStatus(); status != Status::kRunning) break;
    UpdateState(frame, false, MonotonicNow());
    const bool state_changed = state_.line != shown_state_.line ||
                               state_.over_picture != shown_state_.over_picture ||
                               state_.words != shown_state_.words;
    if (!drawn || state_changed || screen_->NeedsRedraw()) {
      drawn = Show(ShownFrame{frame, state_, !shown_.Same(frame), false});
    }
    screen_->WaitForInput(kHeldPoll, *this);
    TakeProvenanceAsk();
  }
  mid_held_ = false;
  frame_ = nullptr;
  if (status != Status::kRunning || PendingStopSignal() != 0) return status;
  if (step_pending_) return StepRun();
  // On to a frame: the one a seek key chose, else the next handed over.
  seek_keys_.TakeGoingBack();
  seek_.GoTo(seek_.target());
  return SeekBack();
}

void LivePlayer::StopSeeking() {
  if (frame_ != nullptr) seek_.StopAt(frame_->number);
}

void LivePlayer::SetPaused(bool paused) {
  paused_ = paused;
  screen_->PauseChanged(paused_);
}

}  // namespace host
