// The browser page as a screen of the live player. The programs wait inside their retrace and
// key loops, and a page cannot block; so the screen's waits, the one place a run may wait,
// give the browser its turn (ASYNCIFY suspends the whole call stack in emscripten_sleep and
// resumes it later). The page's script only draws, passes events in and reads the URL; pacing,
// seeking and the state line's words are the player's, key codes and the link this file's.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/player/live_clock.h"
#include "host/player/pc_keys.h"
#include "host/player/screen.h"
#include "host/screens.h"
#include "host/web/dom_key_codes.h"

namespace host {

namespace {

// The page's side, in vga.js: Module.vga.show draws the RGBA picture, the status line and
// the pause button's word.
EM_JS(void, ShowOnPage,
      (const std::uint8_t* pixels, double frame, double seconds, const char* state, int paused), {
        Module.vga.show(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4), frame, seconds,
                        UTF8ToString(state), paused != 0);
      });

// While sought through, the page is shown, and given its turn, this often, so that it stays
// responsive and shows how far the run has got.
constexpr Nanoseconds kSeekYield = 30'000'000;

class WebScreen;
WebScreen* g_page = nullptr;

class WebScreen final : public Screen {
 public:
  WebScreen() { g_page = this; }
  ~WebScreen() override { g_page = nullptr; }

  void Attach(ScreenInput& input) override { input_ = &input; }
  void Starting(const platform::TimeOfDay& time_of_day) override {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned{time_of_day.hours},
                  unsigned{time_of_day.minutes}, unsigned{time_of_day.seconds},
                  unsigned{time_of_day.hundredths});
    time_of_day_ = text;
  }
  State state() override { return State::kOpen; }
  void FrameTaken(const platform::Frame& frame, ScreenInput&) override { frame_ = frame.number; }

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
  void Restarting(std::uint64_t target) override {
    std::erase_if(typed_, [target](const Typed& typed) { return typed.frame >= target; });
  }
  void Finish(const ShownFrame& last) override { Put(last.frame, "ended", false); }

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
  bool TogglePause() {
    if (input_ == nullptr) return false;
    input_->TogglePause();
    return input_->paused();
  }
  // Frames shown more than a frame after their deadline.
  std::uint64_t late_frames() const { return late_frames_; }

  // The query that replays this run to the frame shown last: its time of day, every key event
  // typed so far at its frame, and that frame. The page adds what it was given itself.
  std::string LinkQuery() const {
    std::string query = "time=" + time_of_day_ + "&t=" + std::to_string(shown_frame_) + "f";
    std::string typed;
    for (const Typed& event : typed_) {
      if (!typed.empty()) typed += ',';
      typed += event.text;
    }
    if (!typed.empty()) query += "&typed=" + typed;  // the page puts them before its own keys
    return query;
  }

 private:
  struct Pending {
    ScreenKey key;
  };
  struct Typed {
    std::uint64_t frame;
    std::string text;
  };

  void Put(const platform::Frame& frame, const char* state, bool paused) {
    converter_.Convert(frame, pixels_.data(), platform::kScreenWidth);
    shown_frame_ = frame.number;
    ShowOnPage(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
               static_cast<double>(frame.number), platform::TicksToSeconds(frame.tick), state,
               paused ? 1 : 0);
  }
  // Key events the user made enter the machine now, after the frame shown was taken, as
  // --keys events at that frame would; each that does is written down in that syntax for the
  // link.
  void Deliver(ScreenInput& input) {
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (const Pending& event : pending) {
      if (!input.Key(event.key)) continue;
      typed_.push_back(
          {frame_, KeyEventText(event.key.key.name, event.key.transition != KeyTransition::kRelease,
                                frame_)});
    }
  }

  ScreenInput* input_ = nullptr;
  std::string time_of_day_;
  std::vector<Typed> typed_;
  std::uint64_t shown_frame_ = 0;
  std::uint64_t frame_ = 0;  // the frame taken last: keys enter after it
  std::vector<Pending> pending_;
  FrameConverter converter_{PixelOrder::kRgbaBytes};
  std::vector<std::uint32_t> pixels_ =
      std::vector<std::uint32_t>(platform::kScreenWidth * platform::kScreenHeight);
  std::uint64_t late_frames_ = 0;
};

}  // namespace

ScreenOpenResult OpenWindowScreen(const std::string&, const HostOptions&) {
  return {std::make_unique<WebScreen>(), {}};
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

EMSCRIPTEN_KEEPALIVE int vga_toggle_pause() {
  return host::g_page != nullptr && host::g_page->TogglePause() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double vga_late_frames() {
  return host::g_page != nullptr ? static_cast<double>(host::g_page->late_frames()) : 0.0;
}

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vga_link_query() {
  static std::string query;
  query = host::g_page != nullptr ? host::g_page->LinkQuery() : std::string();
  return query.c_str();
}

}  // extern "C"
