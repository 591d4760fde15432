// The browser page as a screen of the live player. The programs wait inside their retrace and
// key loops, and a page cannot block; so the screen's waits, the one place a run may wait,
// give the browser its turn (ASYNCIFY suspends the whole call stack in emscripten_sleep and
// resumes it later). The page's script only draws, passes events in and reads the URL; pacing,
// seeking and the state line's words are the player's, key codes this file's, and so is the
// picture: the CRT look is made here, by the window's converter and scanline rule. The page is
// told what it needs to write a link or a recording of the run: its header, its script and each
// key typed as it enters the machine; so it can write them after the run has ended too.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/player/key_input.h"
#include "host/player/live_clock.h"
#include "host/player/screen.h"
#include "host/run/pc_keys.h"
#include "host/screens.h"
#include "host/web/dom_key_codes.h"
#include "host/web/page_inspector.h"

namespace host {

namespace {

// The page's side, in web/page/script/: Module.vga.show draws the RGBA picture (the 320 x 200 one, or
// with the CRT look the one made at its size on the screen), the status line with the part of
// the show, and the pause button's word, and hears whether the picture is one worth keeping for
// the end.
EM_JS(void, ShowOnPage,
      (const std::uint8_t* pixels, const std::uint8_t* crt, int crt_width, int crt_height,
       int visible, double frame, double seconds, const char* state, int paused,
       const char* phase, double part_seeks),
      {
        Module.vga.show(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4),
                        crt ? HEAPU8.subarray(crt, crt + crt_width * crt_height * 4) : null,
                        crt_width, crt_height, visible != 0, frame, seconds, UTF8ToString(state),
                        paused != 0, UTF8ToString(phase), part_seeks);
      });

// The 320 x 200 RGBA picture as the desktop's files hold it, before the inspector shades in
// what changed: the page keeps it to save as a PNG (web/page/script/export.js).
EM_JS(void, PictureOnPage, (const std::uint8_t* pixels, double frame), {
  Module.vga.picture(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4), frame);
});

// Whether a picture (RGBA words) has something to see in it: the programs end in text mode,
// which is black here, and cheerfire fades to white and to black first. A picture is one with
// both dark and bright pixels, which no step of a fade is once it has taken the whole screen.
bool HasSomethingToSee(const std::vector<std::uint32_t>& pixels) {
  bool dark = false;
  bool bright = false;
  for (const std::uint32_t pixel : pixels) {
    const std::uint32_t level = (pixel & 0xFFu) + (pixel >> 8 & 0xFFu) + (pixel >> 16 & 0xFFu);
    if (level < 96) {
      dark = true;
    } else if (level >= 288) {
      bright = true;
    }
    if (dark && bright) return true;
  }
  return false;
}

// The run's recording header (its lines joined by line breaks), its time of day as --time takes
// it, and the script's key events (comma-separated, as a recording writes them).
// `frames`: the run's frame limit, or -1 for none (a recording's --frames, which the page's
// runs of the same inputs, its clips and seeks, keep).
EM_JS(void, StartingOnPage, (const char* header, const char* time, const char* script, double frames), {
  Module.vga.starting(UTF8ToString(header).split('\n'), UTF8ToString(time), UTF8ToString(script),
                      frames);
});
// A key event typed that entered the machine, as a recording writes it.
EM_JS(void, TypedOnPage, (const char* event), { Module.vga.typed(UTF8ToString(event)); });
// The run starts again to go to `target`: the keys typed at or after it are gone.
EM_JS(void, RestartingOnPage, (double target), { Module.vga.restarting(target); });

// While sought through, the page is shown, and given its turn, this often, so that it stays
// responsive and shows how far the run has got.
constexpr Nanoseconds kSeekYield = 30'000'000;

class WebScreen;
WebScreen* g_page = nullptr;

// The CRT look at the picture's size in the screen's pixels, as the page last asked for it
// (0 x 0: the plain picture, which the page scales); asked for before the run's screen exists
// too, so that the first frame has it.
int g_crt_width = 0;
int g_crt_height = 0;
// Larger than any screen: a size past it is shown plain.
constexpr int kLargestCrt = 8192;

// The 320 x 200 picture, unscaled, in itself.
constexpr PictureRect kWholePicture{0, 0, static_cast<int>(platform::kScreenWidth),
                                    static_cast<int>(platform::kScreenHeight)};

class WebScreen final : public Screen {
 public:
  WebScreen(const std::string& program, const HostOptions& options)
      : program_(program), options_(options), inspector_(options.window.inspect) {
    g_page = this;
  }
  ~WebScreen() override { g_page = nullptr; }

  void Attach(ScreenInput& input) override { input_ = &input; }
  // What the page needs for links and recordings is told it once the first frame is on the
  // canvas: making it costs more than running the program up to there.
  void Starting(const platform::TimeOfDay& time_of_day) override {
    time_of_day_ = time_of_day;
    untold_ = true;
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
    phase_ = shown.state.phase;
    part_begins_ = shown.state.part_begins;
    part_seeks_ = shown.state.part_seeks;
    Put(shown.frame, shown.state.words.c_str(), shown.state.paused);
    TellStarting();
    // Frames sought through are handed over without waiting: the page's turn comes here.
    if (shown.hurried) emscripten_sleep(0);
    return {};
  }
  Nanoseconds HurriedRedraw() const override { return kSeekYield; }
  void Restarting(std::uint64_t target) override {
    TellStarting();
    RestartingOnPage(static_cast<double>(target));
  }
  const Inspector* inspector_model() const override { return inspector_.model_if_made(); }
  void ShowProvenance(std::vector<std::string> lines, std::uint64_t operations) override {
    inspector_.SetProvenance(std::move(lines), operations);
    redraw_ = true;
  }
  void ToggleInspector() override {
    inspector_.Toggle();
    redraw_ = true;
  }
  bool NeedsRedraw() const override {
    return redraw_ || g_crt_width != crt_width_ || g_crt_height != crt_height_;
  }
  // Where the screen as the program left it has nothing to see in it, the last picture that
  // had stays, drawn as the page draws now.
  void Finish(const ShownFrame& last) override {
    TellStarting();
    phase_ = last.state.phase;
    part_begins_ = last.state.part_begins;
    if (Put(last.frame, "ended", false) || !kept_.any) return;
    const platform::Frame kept{last.frame.number, last.frame.tick,  kept_.mode, kept_.video,
                               kept_.palette,     kept_.generation, false,      nullptr};
    // The inspector goes on showing the program's own last picture and its events.
    Put(kept, "ended", false, false);
  }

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
  void StopSeeking() {
    if (input_ != nullptr) input_->StopSeeking();
  }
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
  void TellStarting() {
    if (!untold_) return;
    untold_ = false;
    const platform::TimeOfDay& time_of_day = time_of_day_;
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
    StartingOnPage(header.c_str(), time, script.c_str(),
                   options_.frame_limit ? static_cast<double>(*options_.frame_limit) : -1.0);
    inspector_.Announce();
  }
  struct Pending {
    ScreenKey key;
  };
  // A frame's picture, copied, for the end.
  struct KeptPicture {
    platform::VideoBytes video{};
    platform::Palette palette{};
    std::uint64_t generation = 0;
    platform::VideoMode mode = platform::VideoMode::kText80x25;
    bool any = false;
    void Keep(const platform::Frame& frame) {
      video = frame.video_memory;
      palette = frame.palette;
      generation = frame.palette_generation;
      mode = frame.mode;
      any = true;
    }
  };

  // True when the picture is one to keep for the end. `inspect`: the inspector's panel shows
  // this frame.
  bool Put(const platform::Frame& frame, const char* state, bool paused, bool inspect = true) {
    redraw_ = false;
    crt_width_ = g_crt_width;
    crt_height_ = g_crt_height;
    converter_.Convert(frame, pixels_.data(), platform::kScreenWidth);
    if (inspect) inspector_.Show(frame, phase_, part_begins_);
    const std::uint32_t* crt = nullptr;
    if (crt_width_ > 0) {
      crt_pixels_.resize(static_cast<std::size_t>(crt_width_) *
                         static_cast<std::size_t>(crt_height_));
      converter_.ConvertScaled(frame, crt_pixels_.data(), static_cast<std::size_t>(crt_width_),
                               crt_width_, crt_height_, {0, 0, crt_width_, crt_height_}, true);
      crt = crt_pixels_.data();
    }
    // Whether a picture is worth keeping is judged before the changed pixels are shaded in.
    const bool keep = HasSomethingToSee(pixels_);
    PictureOnPage(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
                  static_cast<double>(frame.number));
    inspector_.Mark(pixels_.data(), platform::kScreenWidth, kWholePicture);
    if (crt != nullptr) {
      inspector_.Mark(crt_pixels_.data(), static_cast<std::size_t>(crt_width_),
                      {0, 0, crt_width_, crt_height_});
    }
    ShowOnPage(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
               reinterpret_cast<const std::uint8_t*>(crt), crt_width_, crt_height_, keep ? 1 : 0,
               static_cast<double>(frame.number), platform::TicksToSeconds(frame.tick), state,
               paused ? 1 : 0, phase_.c_str(), static_cast<double>(part_seeks_));
    if (keep) kept_.Keep(frame);
    return keep;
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
  platform::TimeOfDay time_of_day_{};
  bool untold_ = false;
  // The CRT look's size in the last picture drawn.
  int crt_width_ = 0;
  int crt_height_ = 0;
  std::vector<std::uint32_t> crt_pixels_;
  KeptPicture kept_;
  std::uint64_t late_frames_ = 0;
  PageInspector inspector_;
  bool redraw_ = false;  // the page asked for what it shows to be drawn again
  std::string phase_;    // the part of the show the frame shown belongs to
  bool part_begins_ = false;
  std::uint64_t part_seeks_ = 0;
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

// The CRT look at `width` x `height`, as the window's --crt draws it, or 0 x 0 for none. The
// frame shown is drawn again at once, paused or not.
EMSCRIPTEN_KEEPALIVE void vga_set_crt(int width, int height) {
  const bool fits =
      width > 0 && height > 0 && width <= host::kLargestCrt && height <= host::kLargestCrt;
  host::g_crt_width = fits ? width : 0;
  host::g_crt_height = fits ? height : 0;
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

// A seek going on ends at the frame it has reached (Esc or a viewer key during a long one).
EMSCRIPTEN_KEEPALIVE void vga_stop_seek() {
  if (host::g_page != nullptr) host::g_page->StopSeeking();
}

// The run ends at its next frame, as a closed window ends it.
EMSCRIPTEN_KEEPALIVE void vga_stop() {
  if (host::g_page != nullptr) host::g_page->Stop();
}

}  // extern "C"
