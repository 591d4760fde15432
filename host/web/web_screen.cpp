// The browser page as a screen of the live player. The programs wait inside their retrace and
// key loops, and a page cannot block; so the screen's waits, the one place a run may wait,
// give the browser its turn (ASYNCIFY suspends the whole call stack in emscripten_sleep and
// resumes it later). The page's script only draws, passes events in and reads the URL; pacing,
// seeking and the state line's words are the player's, key codes this file's. The page is told
// what it needs to write a link or a recording of the run: its header, its script and each key
// typed as it enters the machine; so it can write them after the run has ended too.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/player/key_input.h"
#include "host/player/live_clock.h"
#include "host/player/pc_keys.h"
#include "host/player/screen.h"
#include "host/screens.h"
#include "host/web/dom_key_codes.h"
#include "host/web/page_inspector.h"

namespace host {

namespace {

// The page's side, in vga.js: Module.vga.show draws the RGBA picture, the status line and
// the pause button's word.
EM_JS(void, ShowOnPage,
      (const std::uint8_t* pixels, double frame, double seconds, const char* state, int paused), {
        Module.vga.show(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4), frame, seconds,
                        UTF8ToString(state), paused != 0);
      });

// The run's recording header (its lines joined by line breaks), its time of day as --time takes
// it, and the script's key events (comma-separated, as a recording writes them).
EM_JS(void, StartingOnPage, (const char* header, const char* time, const char* script), {
  Module.vga.starting(UTF8ToString(header).split('\n'), UTF8ToString(time), UTF8ToString(script));
});
// A key event typed that entered the machine, as a recording writes it.
EM_JS(void, TypedOnPage, (const char* event), { Module.vga.typed(UTF8ToString(event)); });
// The run starts again to go to `target`: the keys typed at or after it are gone.
EM_JS(void, RestartingOnPage, (double target), { Module.vga.restarting(target); });

// The 320 x 200 picture, unscaled, in itself.
constexpr PictureRect kWholePicture{0, 0, static_cast<int>(platform::kScreenWidth),
                                    static_cast<int>(platform::kScreenHeight)};

// While sought through, the page is shown, and given its turn, this often, so that it stays
// responsive and shows how far the run has got.
constexpr Nanoseconds kSeekYield = 30'000'000;

class WebScreen;
WebScreen* g_page = nullptr;

class WebScreen final : public Screen {
 public:
  WebScreen(const std::string& program, const HostOptions& options)
      : program_(program), options_(options), inspector_(options.window.inspect) {
    g_page = this;
  }
  ~WebScreen() override { g_page = nullptr; }

  void Attach(ScreenInput& input) override { input_ = &input; }
  void Starting(const platform::TimeOfDay& time_of_day) override {
    std::string header;
    for (const std::string& line : RecordingHeader(program_, time_of_day, options_)) {
      if (!header.empty()) header += '\n';
      header += line;
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u.%02u", unsigned{time_of_day.hours},
                  unsigned{time_of_day.minutes}, unsigned{time_of_day.seconds},
                  unsigned{time_of_day.hundredths});
    std::string script;
    for (const KeyEvent& event : options_.keys) {
      if (!script.empty()) script += ',';
      script += event.text();
    }
    StartingOnPage(header.c_str(), time, script.c_str());
    inspector_.Announce();
  }
  // The page closes a run it replaces (a recording opened, a seek from the embedding page).
  State state() override { return stop_ ? State::kClosed : State::kOpen; }
  void FrameTaken(const platform::Frame& frame, ScreenInput&) override {
    frame_ = frame.number;
    inspector_.Take(frame);
  }

  // The keys typed meanwhile go in at the look after the frame is shown.
  void WaitUntil(Nanoseconds deadline, ScreenInput&) override {
    // The browser's timers fire late, never early, and in whole milliseconds.
    for (Nanoseconds left = deadline - MonotonicNow(); left >= 1'000'000;
         left = deadline - MonotonicNow()) {
      emscripten_sleep(static_cast<unsigned>(left / 1'000'000));
    }
    if (MonotonicNow() - deadline > kFrameNanoseconds) ++late_frames_;
  }
  void WaitForInput(Nanoseconds at_most, ScreenInput& input) override {
    if (at_most >= 1'000'000) emscripten_sleep(static_cast<unsigned>(at_most / 1'000'000));
    Deliver(input);
  }
  ShowResult Show(const ShownFrame& shown) override {
    Put(shown.frame, shown.state.words.c_str(), shown.state.paused);
    // Frames sought through are handed over without waiting: the page's turn comes here.
    if (shown.hurried) emscripten_sleep(0);
    return {};
  }
  Nanoseconds HurriedRedraw() const override { return kSeekYield; }
  void Restarting(std::uint64_t target) override { RestartingOnPage(static_cast<double>(target)); }
  void Finish(const ShownFrame& last) override { Put(last.frame, "ended", false); }
  void ToggleInspector() override {
    inspector_.Toggle();
    redraw_ = true;
  }
  bool NeedsRedraw() const override { return redraw_; }

  void Key(std::string_view code, bool down, bool repeat, bool ctrl, bool alt) {
    const std::optional<PcKey> key = PcKeyForDomCode(code);
    if (!key) return;
    pending_.push_back({{*key,
                         !down    ? KeyTransition::kRelease
                         : repeat ? KeyTransition::kRepeat
                                  : KeyTransition::kPress,
                         ctrl, alt}});
  }
  void SetHidden(bool hidden) {
    if (input_ != nullptr) input_->SetHidden(hidden);
  }
  bool SetPaused(bool paused) {
    if (input_ == nullptr) return false;
    if (input_->paused() != paused) input_->TogglePause();
    return input_->paused();
  }
  void Stop() { stop_ = true; }
  void PointAtPicture(int x, int y, int width, int height, bool click) {
    if (inspector_.PointAtPicture(x, y, width, height, click)) redraw_ = true;
  }
  void PointAtPanel(int x, int y, bool click) {
    if (inspector_.PointAtPanel(x, y, click)) redraw_ = true;
  }
  const char* InspectorCounts() const { return inspector_.Counts(); }
  // Frames shown more than a frame after their deadline.
  std::uint64_t late_frames() const { return late_frames_; }

 private:
  struct Pending {
    ScreenKey key;
  };

  void Put(const platform::Frame& frame, const char* state, bool paused) {
    redraw_ = false;
    converter_.Convert(frame, pixels_.data(), platform::kScreenWidth);
    inspector_.Show(frame);
    inspector_.Mark(pixels_.data(), platform::kScreenWidth, kWholePicture);
    ShowOnPage(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
               static_cast<double>(frame.number), platform::TicksToSeconds(frame.tick), state,
               paused ? 1 : 0);
  }
  // Key events the user made enter the machine now, after the frame shown was taken, as
  // --keys events at that frame would; the page writes down each that does, as a recording
  // would (a recording leaves out what sends the machine nothing: Pause coming up).
  void Deliver(ScreenInput& input) {
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (const Pending& event : pending) {
      if (!input.Key(event.key)) continue;
      if (KeyEventBytes(event.key.key, event.key.transition).empty()) continue;
      TypedOnPage(
          KeyEventText(event.key.key.name, event.key.transition != KeyTransition::kRelease, frame_)
              .c_str());
    }
  }

  std::string program_;
  HostOptions options_;
  bool stop_ = false;
  ScreenInput* input_ = nullptr;
  std::uint64_t frame_ = 0;  // the frame taken last: keys enter after it
  std::vector<Pending> pending_;
  FrameConverter converter_{PixelOrder::kRgbaBytes};
  std::vector<std::uint32_t> pixels_ =
      std::vector<std::uint32_t>(platform::kScreenWidth * platform::kScreenHeight);
  std::uint64_t late_frames_ = 0;
  PageInspector inspector_;
  bool redraw_ = false;  // the page asked for what it shows to be drawn again
};

}  // namespace

ScreenOpenResult OpenWindowScreen(const std::string& program, const HostOptions& options) {
  return {std::make_unique<WebScreen>(program, options), {}};
}

}  // namespace host

// What the page's script calls. They only note what happened; the run takes it up at its next
// frame.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vga_key(const char* code, int down, int repeat, int ctrl, int alt) {
  if (host::g_page != nullptr) {
    host::g_page->Key(code, down != 0, repeat != 0, ctrl != 0, alt != 0);
  }
}

EMSCRIPTEN_KEEPALIVE void vga_set_hidden(int hidden) {
  if (host::g_page != nullptr) host::g_page->SetHidden(hidden != 0);
}

// The page asks for the state it wants, so that two asks before the run takes the first up
// cannot undo each other.
EMSCRIPTEN_KEEPALIVE int vga_set_paused(int paused) {
  return host::g_page != nullptr && host::g_page->SetPaused(paused != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double vga_late_frames() {
  return host::g_page != nullptr ? static_cast<double>(host::g_page->late_frames()) : 0.0;
}

// The pointer over the picture, at x, y of the picture shown `width` x `height` (device
// pixels), or over the inspector's panel, at x, y of its own pixels; off both at -1, -1, and
// `click` for a click or a tap. Only noted: the run draws what the page shows again at its next
// look, within a frame, held or not.
EMSCRIPTEN_KEEPALIVE void vga_inspect_picture(int x, int y, int width, int height, int click) {
  if (host::g_page != nullptr) host::g_page->PointAtPicture(x, y, width, height, click != 0);
}

EMSCRIPTEN_KEEPALIVE void vga_inspect_panel(int x, int y, int click) {
  if (host::g_page != nullptr) host::g_page->PointAtPanel(x, y, click != 0);
}

// What the inspector's panel counts of the frame it shows, for the page's test.
EMSCRIPTEN_KEEPALIVE const char* vga_inspect_counts() {
  return host::g_page != nullptr ? host::g_page->InspectorCounts() : "";
}

// The run ends at its next frame, as a closed window ends it.
EMSCRIPTEN_KEEPALIVE void vga_stop() {
  if (host::g_page != nullptr) host::g_page->Stop();
}

}  // extern "C"
