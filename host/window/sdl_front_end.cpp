// The live window, through SDL2: frames shown at their deadlines, keys in as set-1 bytes, and
// the viewer's own keys. How the frames are drawn is the window's picture's (window_picture.h).
// SDL is used in host/window/ only.
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "host/front_end.h"
#include "host/picture/picture_geometry.h"
#include "host/player/frame_pacer.h"
#include "host/player/frame_picture.h"
#include "host/player/live_clock.h"
#include "host/player/play_state_text.h"
#include "host/player/seek_keys.h"
#include "host/player/viewer_keys.h"
#include "host/run_session.h"
#include "host/window/renderer_choice.h"
#include "host/window/scancode_table.h"
#include "host/window/screenshot.h"
#include "host/player/pacing_stats.h"
#include "host/window/window_picture.h"
#include "host/window/x11_connection.h"

namespace host {

namespace {

Nanoseconds ReadClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return Nanoseconds{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

Nanoseconds ThreadCpuNow() {
  return ReadClock(CLOCK_THREAD_CPUTIME_ID);
}

Nanoseconds ProcessCpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) {
    return Nanoseconds{t.tv_sec} * 1'000'000'000 + Nanoseconds{t.tv_usec} * 1'000;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// While fast-forwarding, or paused, the window is redrawn this often at most.
constexpr Nanoseconds kFastForwardRedraw = 16'000'000;
// While frames are hurried through, the events are looked at this often.
constexpr Nanoseconds kHurriedEventPoll = 2'000'000;
// The state line stays this long after a viewer key.
constexpr Nanoseconds kStateLineShown = 2'000'000'000;
// While paused, events are looked at this often, so that a stop signal is seen soon.
constexpr int kPausedPollMilliseconds = 20;
// With --vsync, a frame is left out when the next one is due this long before the refresh.
constexpr Nanoseconds kVsyncMargin = 2'000'000;

class SdlFrontEnd final : public FrontEnd {
 public:
  SdlFrontEnd(std::string title, const HostOptions& options)
      : title_(std::move(title)),
        options_(options.window),
        seek_keys_(options.start_at_frame,
                   !options.dump_dir && !options.png_dir && !options.video_path) {}
  ~SdlFrontEnd() override;

  std::string Open();
  Status Present(const platform::Frame& frame, KeyInput& keys) override;
  std::uint64_t seek_back_target() const override { return seek_.target(); }
  void Finish(const platform::Frame& last) override;

 private:
  // Hands the frame to the picture; from then on it is what the window shows.
  void Upload(const platform::Frame& frame);
  // Draws and presents the picture, with the present's own time measured apart.
  void Draw(const platform::Frame& frame);
  // Shows `text` over the top of the picture from the next draw on; empty: no line.
  void SetStateLine(std::string text);
  // Handles the events waiting; false when the window was closed.
  bool HandleEvents(const platform::Frame& frame, KeyInput& keys);
  bool HandleEvent(const SDL_Event& event, const platform::Frame& frame, KeyInput& keys);
  void HandleKey(const SDL_KeyboardEvent& key, const platform::Frame& frame, KeyInput& keys);
  void RunViewerAction(ViewerAction action, const platform::Frame& frame);
  // The rate of virtual to real time while frames are hurried through, for the state line.
  void MeasureHurry(const platform::Frame& frame, bool hurry, Nanoseconds now);
  // The state line: shown while paused, seeking or fast-forwarding and for a while after a
  // viewer key.
  void UpdateStateLine(const platform::Frame& frame, bool seeking, Nanoseconds now);
  // Stays in the paused state; kRunning when resumed, stepped or stopped by a signal.
  Status WhilePaused(const platform::Frame& frame, KeyInput& keys);
  void WriteStats();
  void SetPaused(bool paused);
  // True once the display has gone away: from then on nothing may touch it.
  bool DisplayLost();

  std::string title_;
  WindowOptions options_;
  SeekKeys seek_keys_;
  SeekControl& seek_ = seek_keys_.control();
  bool live_ = false;      // the first frame at or after --start-at has come
  bool hurrying_ = false;  // the frame being presented is gone through without waiting
  SDL_Window* window_ = nullptr;
  std::string renderer_name_;               // what draws, for the statistics
  std::unique_ptr<WindowPicture> picture_;  // null until the window opens with one
  Nanoseconds refresh_period_ = 1'000'000'000 / 60;

  // What the window shows, to leave out presents that would show it again: bannershow's and
  // blocksmoke's pauses hold one picture for seconds.
  FramePicture shown_;

  std::uint64_t uploaded_frame_ = ~std::uint64_t{0};

  FramePacer pacer_;
  bool paused_ = false;
  bool step_requested_ = false;
  bool fast_forward_ = false;
  bool redraw_needed_ = false;
  bool closed_ = false;
  bool display_lost_ = false;
  // The line drawn over the top of the picture; empty: none. It lives only in the window.
  std::string state_line_;
  // The action of each key held down as a viewer key: its repeats and its release stay out of
  // the machine as well, even when the modifier goes up first.
  std::array<ViewerAction, SDL_NUM_SCANCODES> viewer_keys_down_{};
  Nanoseconds last_draw_ = 0;
  Nanoseconds last_events_ = 0;
  Nanoseconds last_present_end_ = 0;
  Nanoseconds present_cpu_ = 0;
  Nanoseconds present_wall_ = 0;

  Nanoseconds state_line_until_ = 0;
  double hurry_rate_ = 0;
  Nanoseconds hurry_mark_time_ = 0;
  platform::Tick hurry_mark_tick_ = 0;

  PacingStats stats_;
  Nanoseconds process_cpu_at_start_ = 0;
};

SdlFrontEnd::~SdlFrontEnd() {
  WriteStats();
  // SDL's teardown would talk to a server that is no longer there; the process ends soon.
  if (display_lost_) {
    if (picture_ != nullptr) picture_->Abandon();
    return;
  }
  picture_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

std::string SdlFrontEnd::Open() {
  // The host handles SIGINT and SIGTERM itself (exit 130 and 143); SDL's own handlers would
  // turn them into a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (std::string error = InitVideo(); !error.empty()) {
    return "no display to open a window on (" + error + "); run with --headless to run without one";
  }
  int scale = options_.scale;
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 1024};
  if (scale == 0) scale = DefaultScale(usable.w, usable.h, options_.aspect_correct);
  const PictureSize size = WindowSizeForScale(scale, options_.aspect_correct);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (window_ == nullptr) {
    return std::string("cannot open a window (") + SDL_GetError() +
           "); run with --headless to run without one";
  }
  WatchX11Connection(window_);
  SDL_SetWindowMinimumSize(window_, 320, 200);
  if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  PictureChoice choice = OpenWindowPicture(window_, title_, options_);
  renderer_name_ = std::move(choice.name);
  if (!choice.error.empty()) return choice.error;
  picture_ = std::move(choice.picture);
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_ = 1'000'000'000 / mode.refresh_rate;
  }
  // The machine's keys come from scancodes; text input would only start an input method.
  SDL_StopTextInput();
  process_cpu_at_start_ = ProcessCpuNow();
  return {};
}

void SdlFrontEnd::SetStateLine(std::string text) {
  if (text == state_line_) return;
  state_line_ = std::move(text);
  // Drawn, or taken away, by the next draw even of an unchanged frame; the surface path
  // scales the frame anew for it (ScaledSurface::Draw).
  redraw_needed_ = true;
}

void SdlFrontEnd::Upload(const platform::Frame& frame) {
  shown_.Remember(frame);
  uploaded_frame_ = frame.number;
  picture_->Upload(frame, state_line_);
}

void SdlFrontEnd::Draw(const platform::Frame& frame) {
  picture_->Draw(frame, state_line_);
  const Nanoseconds cpu_before = ThreadCpuNow();
  const Nanoseconds wall_before = MonotonicNow();
  picture_->Present();
  last_present_end_ = MonotonicNow();
  present_cpu_ += ThreadCpuNow() - cpu_before;
  present_wall_ += last_present_end_ - wall_before;
  last_draw_ = last_present_end_;
  redraw_needed_ = false;
  stats_.RecordPresented();
}

bool SdlFrontEnd::DisplayLost() {
  if (X11ConnectionLost()) display_lost_ = true;
  return display_lost_;
}

FrontEnd::Status SdlFrontEnd::Present(const platform::Frame& frame, KeyInput& keys) {
  if (closed_) return Status::kClosed;
  if (DisplayLost()) return Status::kDisplayLost;
  const Nanoseconds cpu_start = ThreadCpuNow();
  present_cpu_ = 0;
  present_wall_ = 0;
  const Nanoseconds now = MonotonicNow();
  // Before --start-at, and while seeking, the run goes on without waiting, as while
  // fast-forwarding; --paused holds it at the first frame after --start-at.
  const bool seeking = seek_.Hurries(frame);
  if (!seeking && !live_) {
    live_ = true;
    if (options_.start_paused) SetPaused(true);
  }
  // Paused (stepping), fast-forwarded and sought-through frames have no deadline; the pacer
  // re-anchors when any of them ends.
  const bool hurry = fast_forward_ || seeking;
  hurrying_ = hurry;
  const bool paced = !(paused_ && !seeking) && !hurry;
  MeasureHurry(frame, hurry, now);
  // Hurried frames go by at hundreds of times real time: most are neither drawn nor followed
  // by a look at the events, which would cost more than running the machine.
  if (hurry && !(paused_ && !seeking) && (fast_forward_ || seek_.WillHurry(frame.number + 1)) &&
      now - last_draw_ < kFastForwardRedraw && now - last_events_ < kHurriedEventPoll) {
    stats_.RecordSkipped();
    return Status::kRunning;
  }
  last_events_ = now;
  const Nanoseconds deadline = paced ? pacer_.DeadlineFor(frame.tick, now) : now;
  UpdateStateLine(frame, seeking, now);
  bool show = true;
  if (hurry && !(paused_ && !seeking)) {
    show = now - last_draw_ >= kFastForwardRedraw;
  } else if (paced && options_.vsync && last_present_end_ != 0) {
    // The newest finished frame each refresh: this one is never seen if the next is due
    // before the display's next refresh.
    show = deadline + kFrameNanoseconds > last_present_end_ + refresh_period_ - kVsyncMargin;
  }
  // A window event (exposure, resize) asks for a present even of the same picture.
  if (show && !redraw_needed_ && shown_.Same(frame)) {
    show = false;
    uploaded_frame_ = frame.number;
    stats_.RecordUnchanged();
  }
  if (show) Upload(frame);
  Nanoseconds host_cpu = ThreadCpuNow() - cpu_start;
  if (paced && deadline > now) SleepUntil(deadline);
  const Nanoseconds cpu_after_sleep = ThreadCpuNow();
  if (paced) stats_.RecordLateness(MonotonicNow() - deadline);
  if (show) {
    Draw(frame);
  } else {
    stats_.RecordSkipped();
  }
  if (!HandleEvents(frame, keys)) return Status::kClosed;
  if (DisplayLost()) return Status::kDisplayLost;
  if (seek_keys_.TakeGoingBack()) return Status::kSeekBack;
  host_cpu += ThreadCpuNow() - cpu_after_sleep - present_cpu_;
  if (paced) stats_.RecordCpu(host_cpu, present_cpu_, present_wall_);
  if (hurry && !fast_forward_ && !seek_.WillHurry(frame.number + 1)) {
    pacer_.Reanchor(frame.tick, MonotonicNow());
  }
  if (paused_ && !seek_.WillHurry(frame.number)) return WhilePaused(frame, keys);
  return Status::kRunning;
}

void SdlFrontEnd::MeasureHurry(const platform::Frame& frame, bool hurry, Nanoseconds now) {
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

void SdlFrontEnd::UpdateStateLine(const platform::Frame& frame, bool seeking, Nanoseconds now) {
  if (seek_keys_.has_notice() && now >= state_line_until_) seek_keys_.ClearNotice();
  if (!paused_ && !seeking && !fast_forward_ && now >= state_line_until_) {
    SetStateLine({});
    return;
  }
  // At most 18 characters, so that the line fits its 48 columns.
  std::string flags = seek_keys_.Words(seeking);
  if (flags.empty() && fast_forward_) {
    flags = hurry_rate_ >= 1 ? "x" + std::to_string(static_cast<std::uint64_t>(hurry_rate_))
                             : "fast-forward";
  } else if (flags.empty() && paused_) {
    flags = "paused";
  }
  SetStateLine(StateLineText(title_, frame.number, frame.tick, flags));
}

FrontEnd::Status SdlFrontEnd::WhilePaused(const platform::Frame& frame, KeyInput& keys) {
  step_requested_ = false;
  UpdateStateLine(frame, false, MonotonicNow());
  if (uploaded_frame_ != frame.number || redraw_needed_) {
    Upload(frame);
    Draw(frame);
  }
  while (paused_ && !step_requested_ && !seek_keys_.going_back() &&
         !seek_.WillHurry(frame.number + 1)) {
    if (PendingStopSignal() != 0) return Status::kRunning;
    if (DisplayLost()) return Status::kDisplayLost;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPausedPollMilliseconds) != 0 &&
        !HandleEvent(event, frame, keys)) {
      return Status::kClosed;
    }
    if (!HandleEvents(frame, keys)) return Status::kClosed;
    UpdateStateLine(frame, false, MonotonicNow());
    if (redraw_needed_) Draw(frame);
  }
  if (seek_keys_.TakeGoingBack()) return Status::kSeekBack;
  // Resumed: the next frame is due one frame period from now.
  if (!paused_) pacer_.Reanchor(frame.tick, MonotonicNow());
  return Status::kRunning;
}

bool SdlFrontEnd::HandleEvents(const platform::Frame& frame, KeyInput& keys) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!HandleEvent(event, frame, keys)) return false;
  }
  return true;
}

bool SdlFrontEnd::HandleEvent(const SDL_Event& event, const platform::Frame& frame,
                              KeyInput& keys) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed_ = true;
        return false;
      }
      redraw_needed_ = true;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key, frame, keys);
      return true;
    default:
      return true;
  }
}

void SdlFrontEnd::HandleKey(const SDL_KeyboardEvent& key, const platform::Frame& frame,
                            KeyInput& keys) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const auto at = static_cast<std::size_t>(scancode);
  if (at >= viewer_keys_down_.size()) return;
  const std::optional<PcKey> pc_key = PcKeyForScancode(scancode);
  if (!pc_key) return;
  if (key.type == SDL_KEYDOWN) {
    if (viewer_keys_down_[at] != ViewerAction::kNone) return;  // a viewer key's repeat
    if (key.repeat == 0) {
      const ViewerAction action = ViewerActionFor(pc_key->name, (key.keysym.mod & KMOD_CTRL) != 0,
                                                  (key.keysym.mod & KMOD_ALT) != 0);
      if (action != ViewerAction::kNone) {
        viewer_keys_down_[at] = action;
        RunViewerAction(action, frame);
        return;
      }
    }
    // While seeking the machine runs on keys recorded before: what is typed meanwhile is not
    // seen by it.
    if (hurrying_) return;
    keys.Send(*pc_key, key.repeat != 0 ? KeyTransition::kRepeat : KeyTransition::kPress);
    return;
  }
  if (const ViewerAction action = viewer_keys_down_[at]; action != ViewerAction::kNone) {
    viewer_keys_down_[at] = ViewerAction::kNone;
    if (action == ViewerAction::kFastForward) fast_forward_ = false;
    return;
  }
  if (hurrying_) return;
  keys.Send(*pc_key, KeyTransition::kRelease);
}

void SdlFrontEnd::RunViewerAction(ViewerAction action, const platform::Frame& frame) {
  state_line_until_ = MonotonicNow() + kStateLineShown;
  if (seek_keys_.Press(action, frame.number)) return;
  switch (action) {
    case ViewerAction::kPauseResume:
      SetPaused(!paused_);
      return;
    case ViewerAction::kStepFrame:
      if (paused_) step_requested_ = true;
      return;
    case ViewerAction::kFastForward:
      fast_forward_ = true;
      return;
    case ViewerAction::kScreenshot: {
      const ScreenshotResult shot = SaveScreenshots(options_.screenshot_dir, title_, frame);
      // Writing the large PNG takes several frames; the run goes on from here, not behind.
      pacer_.Reanchor(frame.tick, MonotonicNow());
      if (!shot.error.empty()) {
        std::cerr << title_ << ": screenshot not saved: " << shot.error << '\n';
      } else {
        std::cerr << title_ << ": screenshot " << shot.written.front().string() << " and "
                  << shot.written.back().string() << '\n';
      }
      return;
    }
    case ViewerAction::kFullscreen: {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
      redraw_needed_ = true;
      return;
    }
    case ViewerAction::kSeekForward:
    case ViewerAction::kSeekBack:
    case ViewerAction::kRestart:
    case ViewerAction::kRunToEnd:  // the seek keys', above
    case ViewerAction::kNone:
      return;
  }
}

void SdlFrontEnd::Finish(const platform::Frame& last) {
  if (DisplayLost()) return;
  Upload(last);
  Draw(last);
}

void SdlFrontEnd::SetPaused(bool paused) {
  paused_ = paused;
  SDL_SetWindowTitle(window_, paused_ ? (title_ + " (paused)").c_str() : title_.c_str());
}

void SdlFrontEnd::WriteStats() {
  const char* path = std::getenv("VGA_WINDOW_STATS");
  if (path == nullptr || *path == '\0') return;
  std::ofstream file(path, std::ios::trunc);
  stats_.SetReanchors(pacer_.reanchors());
  file << stats_.Report(renderer_name_, ProcessCpuNow() - process_cpu_at_start_);
}

}  // namespace

WindowOpenResult OpenWindowFrontEnd(const std::string& title, const HostOptions& options) {
  auto front_end = std::make_unique<SdlFrontEnd>(title, options);
  if (std::string error = front_end->Open(); !error.empty()) return {nullptr, error};
  return {std::move(front_end), {}};
}

}  // namespace host
