// The live window, through SDL2: a screen of the live player. It shows the frames it is handed
// with the state line over them and, while it is open, the inspector's panel beside them
// (inspector_view.h), and hands the keys on as keys of the PC keyboard and the pointer to the
// inspector; how the frames are drawn is the window's picture's (window_picture.h). SDL is used
// in host/window/ only.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/picture/picture_geometry.h"
#include "host/player/live_clock.h"
#include "host/player/screen.h"
#include "host/screens.h"
#include "host/inspector/inspector_panel.h"
#include "host/window/inspector_view.h"
#include "host/window/renderer_choice.h"
#include "host/window/scancode_table.h"
#include "host/window/screenshot.h"
#include "host/window/window_picture.h"
#include "host/window/x11_connection.h"

namespace host {

namespace {

// With --vsync, a frame is left out when the next one is due this long before the refresh.
constexpr Nanoseconds kVsyncMargin = 2'000'000;

class WindowScreen final : public Screen {
 public:
  WindowScreen(std::string title, const HostOptions& options)
      : title_(std::move(title)), options_(options.window), inspector_(options_) {}
  ~WindowScreen() override;

  std::string Open();

  State state() override;
  void FrameTaken(const platform::Frame& frame, ScreenInput& input) override;
  void WaitUntil(Nanoseconds deadline, ScreenInput& input) override;
  void WaitForInput(Nanoseconds at_most, ScreenInput& input) override;
  bool WantsFrame(Nanoseconds deadline, bool paced) override;
  void Prepare(const ShownFrame& shown) override;
  ShowResult Show(const ShownFrame& shown) override;
  bool NeedsRedraw() const override { return redraw_needed_; }
  bool RunAction(ViewerAction action, const platform::Frame& frame) override;
  std::string TakeNotice() override { return std::exchange(notice_, {}); }
  void PauseChanged(bool paused) override;
  void ToggleInspector() override;
  const Inspector* inspector_model() const override { return &inspector_.model(); }
  void ShowProvenance(std::vector<std::string> lines, std::uint64_t operations) override {
    inspector_.model().set_provenance(std::move(lines), operations);
    redraw_needed_ = true;
  }
  void Finish(const ShownFrame& last) override;
  void WriteStats(const PacingStats& stats) override;

 private:
  // Hands the frame to the picture; from then on it is what the window shows.
  void Upload(const platform::Frame& frame);
  // Draws and presents the picture, with the present's own time measured apart.
  ShowResult Draw(const platform::Frame& frame);
  // Shows the state line over the top of the picture from the next draw on, while the player
  // says it is to be seen.
  void SetStateLine(const PlayState& state);
  void HandleEvents(ScreenInput& input);
  void HandleEvent(const SDL_Event& event, ScreenInput& input);
  void HandleKey(const SDL_KeyboardEvent& key, ScreenInput& input);
  // The pointer, for the inspector and the double-click; a redraw when what it shows changed.
  void HandlePointer(const SDL_Event& event);
  void ToggleFullscreen();
  // The frame shown, for the inspector's panel.
  void Inspect(const ShownFrame& shown);
  WindowSize Size() const;
  // True once the display has gone away: from then on nothing may touch it.
  bool DisplayLost();

  std::string title_;
  WindowOptions options_;
  InspectorView inspector_;
  SDL_Window* window_ = nullptr;
  std::string renderer_name_;               // what draws, for the statistics
  std::unique_ptr<WindowPicture> picture_;  // null until the window opens with one
  Nanoseconds refresh_period_ = 1'000'000'000 / 60;

  // The frame whose picture the window holds (uploaded, or found the same as the one it
  // holds), and whether that picture waits to be drawn.
  std::uint64_t uploaded_frame_ = ~std::uint64_t{0};
  bool draw_pending_ = false;
  bool redraw_needed_ = false;
  bool closed_ = false;
  bool display_lost_ = false;
  // The line drawn over the top of the picture; empty: none. It lives only in the window.
  std::string state_line_;
  std::string notice_;  // what the last viewer key of the window's own did, for the state line
  Nanoseconds last_present_end_ = 0;
  Nanoseconds process_cpu_at_start_ = 0;
};

WindowScreen::~WindowScreen() {
  // SDL's teardown would talk to a server that is no longer there, or about a window another
  // client destroyed, where Xlib's handler would end the process; it ends soon anyway.
  if (display_lost_ || X11WindowGone()) {
    if (picture_ != nullptr) picture_->Abandon();
    return;
  }
  picture_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

std::string WindowScreen::Open() {
  // The host handles SIGINT and SIGTERM itself (exit 130 and 143); SDL's own handlers would
  // turn them into a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Asked before SDL starts here, by a child of its own.
  const std::string gl_renderer =
      AsksForTheOpenGlRenderer(options_) ? ProbeOpenGlRenderer() : std::string();
  CatchX11Errors();
  if (std::string error = InitVideo(); !error.empty()) {
    // In a terminal without a display (over SSH, in a container) the run can play there.
    const char* instead = isatty(STDOUT_FILENO) != 0
                              ? "; run with --terminal to play it here, or --headless"
                              : "; run with --headless";
    return "no display to open a window on (" + error + ")" + instead + " to run without one";
  }
  int scale = options_.scale;
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 1024};
  // The default size leaves the inspector's panel room beside the picture.
  if (scale == 0) {
    const int panel = options_.inspect && !options_.fullscreen ? kPanelWidth : 0;
    scale = DefaultScale(usable.w - panel, usable.h, options_.aspect_correct);
  }
  const PictureSize picture = WindowSizeForScale(scale, options_.aspect_correct);
  WindowSize size{picture.width, picture.height};
  if (options_.inspect) size = inspector_.Open(size, usable.w, !options_.fullscreen);
  // Shown once its picture is ready: SDL's OpenGL renderer replaces a window made without
  // OpenGL by a new one, and another client (a window manager, a tool looking for the window)
  // would see the first come and go.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (window_ == nullptr) {
    return std::string("cannot open a window (") + SDL_GetError() +
           "); run with --headless to run without one";
  }
  WatchX11Connection(window_);
  SDL_SetWindowMinimumSize(window_, 320, 200);
  // Fullscreen hides the pointer, unless the inspector wants it.
  if (options_.fullscreen && !inspector_.open()) SDL_ShowCursor(SDL_DISABLE);
  PictureChoice choice = OpenWindowPicture(window_, title_, options_, gl_renderer);
  renderer_name_ = std::move(choice.name);
  if (!choice.error.empty()) return choice.error;
  picture_ = std::move(choice.picture);
  picture_->set_inspector(&inspector_);
  SDL_ShowWindow(window_);
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_ = 1'000'000'000 / mode.refresh_rate;
  }
  // The machine's keys come from scancodes; text input would only start an input method.
  SDL_StopTextInput();
  process_cpu_at_start_ = ProcessCpuNow();
  return {};
}

void WindowScreen::SetStateLine(const PlayState& state) {
  std::string text = state.over_picture ? state.line : std::string();
  if (text == state_line_) return;
  state_line_ = std::move(text);
  // Drawn, or taken away, by the next draw even of an unchanged frame; the surface path
  // scales the frame anew for it (ScaledSurface::Draw).
  redraw_needed_ = true;
}

void WindowScreen::Upload(const platform::Frame& frame) {
  uploaded_frame_ = frame.number;
  draw_pending_ = true;
  picture_->Upload(frame, state_line_);
}

ShowResult WindowScreen::Draw(const platform::Frame& frame) {
  picture_->Draw(frame, state_line_);
  const Nanoseconds cpu_before = ThreadCpuNow();
  const Nanoseconds wall_before = MonotonicNow();
  picture_->Present();
  last_present_end_ = MonotonicNow();
  draw_pending_ = false;
  redraw_needed_ = false;
  return {ShowResult::Outcome::kShown, ThreadCpuNow() - cpu_before,
          last_present_end_ - wall_before};
}

bool WindowScreen::DisplayLost() {
  if (X11ConnectionLost()) display_lost_ = true;
  return display_lost_;
}

Screen::State WindowScreen::state() {
  if (X11WindowGone()) closed_ = true;
  if (closed_) return State::kClosed;
  if (DisplayLost()) return State::kLost;
  return State::kOpen;
}

bool WindowScreen::WantsFrame(Nanoseconds deadline, bool paced) {
  if (!paced || !options_.vsync || last_present_end_ == 0) return true;
  // The newest finished frame each refresh: this one is never seen if the next is due before
  // the display's next refresh.
  return deadline + kFrameNanoseconds > last_present_end_ + refresh_period_ - kVsyncMargin;
}

void WindowScreen::FrameTaken(const platform::Frame& frame, ScreenInput&) {
  inspector_.TakeFrame(frame);
}

void WindowScreen::Inspect(const ShownFrame& shown) {
  const std::uint64_t before = inspector_.version();
  inspector_.ShowFrame(shown.frame, shown.state.phase, shown.state.part_begins);
  // The panel's counts are the frame's own, even where its picture is the one shown already.
  if (inspector_.version() != before) redraw_needed_ = true;
}

void WindowScreen::Prepare(const ShownFrame& shown) {
  SetStateLine(shown.state);
  Inspect(shown);
  // The upload's work is done before the deadline, so that the present lands on it. A window
  // event (exposure, resize) or a new state line asks for a present even of the same picture.
  if (shown.changed || redraw_needed_) Upload(shown.frame);
}

ShowResult WindowScreen::Show(const ShownFrame& shown) {
  SetStateLine(shown.state);
  Inspect(shown);
  if (uploaded_frame_ != shown.frame.number) {
    // bannershow's and blocksmoke's holds show one picture for seconds: not presented again.
    if (!shown.changed && !redraw_needed_) {
      uploaded_frame_ = shown.frame.number;
      return {ShowResult::Outcome::kUnchanged};
    }
    Upload(shown.frame);
  }
  if (!draw_pending_ && !redraw_needed_) return {ShowResult::Outcome::kUnchanged};
  return Draw(shown.frame);
}

void WindowScreen::WaitUntil(Nanoseconds deadline, ScreenInput&) {
  // The events are taken after the present, by the look that follows it.
  if (deadline > MonotonicNow()) SleepUntil(deadline);
}

void WindowScreen::WaitForInput(Nanoseconds at_most, ScreenInput& input) {
  if (DisplayLost()) return;
  SDL_Event event;
  if (at_most > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(at_most / 1'000'000)) != 0) {
    HandleEvent(event, input);
  }
  HandleEvents(input);
}

void WindowScreen::HandleEvents(ScreenInput& input) {
  SDL_Event event;
  while (!closed_ && SDL_PollEvent(&event) != 0) HandleEvent(event, input);
}

void WindowScreen::HandleEvent(const SDL_Event& event, ScreenInput& input) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed_ = true;
        return;
      }
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) inspector_.PointerLeft();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) inspector_.Resized(Size());
      redraw_needed_ = true;
      return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
      HandlePointer(event);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key, input);
      return;
    default:
      return;
  }
}

void WindowScreen::HandleKey(const SDL_KeyboardEvent& key, ScreenInput& input) {
  const std::optional<PcKey> pc_key = PcKeyForScancode(key.keysym.scancode);
  if (!pc_key) return;
  const KeyTransition transition = key.type == SDL_KEYUP ? KeyTransition::kRelease
                                   : key.repeat != 0     ? KeyTransition::kRepeat
                                                         : KeyTransition::kPress;
  input.Key(
      {*pc_key, transition, (key.keysym.mod & KMOD_CTRL) != 0, (key.keysym.mod & KMOD_ALT) != 0});
}

WindowSize WindowScreen::Size() const {
  WindowSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  return size;
}

void WindowScreen::HandlePointer(const SDL_Event& event) {
  // A double-click on the picture toggles fullscreen, as in other players; on the inspector's
  // panel it is the panel's.
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
      event.button.clicks == 2) {
    const WindowSize size = Size();
    if (event.button.x < inspector_.LayOut(size.width, size.height).picture_area_width) {
      ToggleFullscreen();
      return;
    }
  }
  if (!inspector_.open()) return;
  const std::uint64_t before = inspector_.version();
  if (event.type == SDL_MOUSEMOTION) {
    inspector_.Pointer(event.motion.x, event.motion.y, false, Size());
  } else if (event.button.button == SDL_BUTTON_LEFT) {
    inspector_.Pointer(event.button.x, event.button.y, true, Size());
  }
  if (inspector_.version() != before) redraw_needed_ = true;
}

void WindowScreen::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen || inspector_.open() ? SDL_ENABLE : SDL_DISABLE);
  redraw_needed_ = true;
}

void WindowScreen::ToggleInspector() {
  const WindowSize size = Size();
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  // A maximised or fullscreen window keeps its size: the picture's area gives the panel room.
  const bool grows = !fullscreen && (flags & SDL_WINDOW_MAXIMIZED) == 0;
  WindowSize wanted;
  if (inspector_.open()) {
    wanted = inspector_.Close(size, grows);
  } else {
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) != 0) {
      usable = {0, 0, 1280, 1024};
    }
    wanted = inspector_.Open(size, usable.w, grows);
  }
  if (wanted.width != size.width || wanted.height != size.height) {
    SDL_SetWindowSize(window_, wanted.width, wanted.height);
  }
  if (fullscreen) SDL_ShowCursor(inspector_.open() ? SDL_ENABLE : SDL_DISABLE);
  redraw_needed_ = true;
}

bool WindowScreen::RunAction(ViewerAction action, const platform::Frame& frame) {
  switch (action) {
    case ViewerAction::kScreenshot: {
      const ScreenshotResult shot = SaveScreenshots(options_.screenshot_dir, title_, frame);
      if (!shot.error.empty()) {
        std::cerr << title_ << ": screenshot not saved: " << shot.error << '\n';
        notice_ = "screenshot not saved: see the terminal";
      } else {
        std::cerr << title_ << ": screenshot " << shot.written.front().string() << " and "
                  << shot.written.back().string() << '\n';
        // The file names, not their directory: the line has 48 columns.
        notice_ = "saved " + shot.written.front().filename().string() + " and -4x3";
      }
      // Writing the large PNG takes several frames; the run goes on from here, not behind.
      return true;
    }
    case ViewerAction::kFullscreen:
      ToggleFullscreen();
      return false;
    default:
      return false;
  }
}

void WindowScreen::Finish(const ShownFrame& last) {
  if (DisplayLost()) return;
  SetStateLine(last.state);
  Inspect(last);
  Upload(last.frame);
  Draw(last.frame);
}

void WindowScreen::PauseChanged(bool paused) {
  SDL_SetWindowTitle(window_, paused ? (title_ + " (paused)").c_str() : title_.c_str());
}

void WindowScreen::WriteStats(const PacingStats& stats) {
  const char* path = std::getenv("VGA_WINDOW_STATS");
  if (path == nullptr || *path == '\0') return;
  std::ofstream file(path, std::ios::trunc);
  file << stats.Report(renderer_name_, ProcessCpuNow() - process_cpu_at_start_);
}

}  // namespace

ScreenOpenResult OpenWindowScreen(const std::string& title, const HostOptions& options) {
  auto screen = std::make_unique<WindowScreen>(title, options);
  if (std::string error = screen->Open(); !error.empty()) return {nullptr, error};
  return {std::move(screen), {}};
}

}  // namespace host
