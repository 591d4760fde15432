// The browser page as a front-end. The programs wait inside their retrace and key loops, and a
// page cannot block; so Present, the one place a run may wait, gives the browser its turn
// there (ASYNCIFY suspends the whole call stack in emscripten_sleep and resumes it later). The
// page's script only draws, passes events in and reads the URL; pacing, key codes and the
// state of the run live here.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/player/frame_pacer.h"
#include "host/front_end.h"
#include "host/player/pc_keys.h"
#include "host/web/dom_key_codes.h"

namespace {

// The page's side, in vga.js: Module.vga.show draws the RGBA picture and the status line.
EM_JS(void, ShowOnPage,
      (const std::uint8_t* pixels, double frame, double seconds, const char* state), {
        Module.vga.show(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4), frame, seconds,
                        UTF8ToString(state));
      });

host::Nanoseconds Now() {
  return static_cast<host::Nanoseconds>(emscripten_get_now() * 1e6);
}

// While sought through, frames go by without waiting; the page is given its turn this often so
// that it stays responsive and shows how far the run has got.
constexpr host::Nanoseconds kSeekYield = 30'000'000;
// While paused or hidden, the run looks for a change this often.
constexpr unsigned kPausedPollMilliseconds = 20;

class WebFrontEnd;
WebFrontEnd* g_page = nullptr;

class WebFrontEnd final : public host::FrontEnd {
 public:
  explicit WebFrontEnd(const host::HostOptions& options)
      // Paused from the start, not from the first live frame on, so that a pause or resume
      // made while seeking is kept: the seek goes on regardless and stops where it was asked.
      : start_at_frame_(options.start_at_frame), paused_(options.window.start_paused) {
    g_page = this;
  }
  ~WebFrontEnd() override { g_page = nullptr; }

  void Starting(const platform::TimeOfDay& time_of_day) override {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned{time_of_day.hours},
                  unsigned{time_of_day.minutes}, unsigned{time_of_day.seconds},
                  unsigned{time_of_day.hundredths});
    time_of_day_ = text;
  }

  Status Present(const platform::Frame& frame, host::KeyInput& keys) override;

  void Finish(const platform::Frame& last) override { Show(last, "ended"); }

  void Key(std::string_view code, bool down, bool repeat) {
    const std::optional<host::PcKey> key = host::PcKeyForDomCode(code);
    if (!key) return;
    pending_.push_back({*key, !down    ? host::KeyTransition::kRelease
                              : repeat ? host::KeyTransition::kRepeat
                                       : host::KeyTransition::kPress});
  }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  const char* HeldState() const { return hidden_ ? "hidden" : paused_ ? "paused" : ""; }
  void TogglePause() { paused_ = !paused_; }
  bool paused() const { return paused_; }
  // Frames shown more than a frame after their deadline.
  std::uint64_t late_frames() const { return late_frames_; }

  // The query that replays this run to the frame shown last: its time of day, every key event
  // typed so far at its frame, and that frame. The page adds what it was given itself.
  std::string LinkQuery() const {
    std::string query = "time=" + time_of_day_ + "&t=" + std::to_string(shown_frame_) + "f";
    if (!typed_.empty()) query += "&typed=" + typed_;  // the page puts them before its own keys
    return query;
  }

 private:
  void Show(const platform::Frame& frame, const char* state) {
    converter_.Convert(frame, pixels_.data(), platform::kScreenWidth);
    shown_frame_ = frame.number;
    ShowOnPage(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
               static_cast<double>(frame.number), platform::TicksToSeconds(frame.tick), state);
  }
  // Key events the user made enter the machine now, after this frame was taken, as --keys
  // events at this frame would; each is written down in that syntax for the link.
  void Deliver(const platform::Frame& frame, host::KeyInput& keys) {
    for (const host::PcKeyEvent& pending : pending_) {
      keys.Send(pending.key, pending.transition);
      if (!typed_.empty()) typed_ += ',';
      typed_ += host::KeyEventText(pending.key.name,
                                   pending.transition != host::KeyTransition::kRelease,
                                   frame.number);
    }
    pending_.clear();
  }
  void SleepUntil(host::Nanoseconds deadline) {
    // The browser's timers fire late, never early, and in whole milliseconds.
    for (host::Nanoseconds left = deadline - Now(); left >= 1'000'000; left = deadline - Now()) {
      emscripten_sleep(static_cast<unsigned>(left / 1'000'000));
    }
  }

  std::uint64_t start_at_frame_;
  bool paused_;
  bool hidden_ = false;
  std::string time_of_day_;
  std::string typed_;
  std::uint64_t shown_frame_ = 0;
  std::vector<host::PcKeyEvent> pending_;
  host::FramePacer pacer_;
  host::FrameConverter converter_{host::PixelOrder::kRgbaBytes};
  std::vector<std::uint32_t> pixels_ =
      std::vector<std::uint32_t>(platform::kScreenWidth * platform::kScreenHeight);
  host::Nanoseconds last_yield_ = 0;
  std::uint64_t late_frames_ = 0;
};

host::FrontEnd::Status WebFrontEnd::Present(const platform::Frame& frame,
                                            host::KeyInput& keys) {
  if (frame.number < start_at_frame_) {
    if (const host::Nanoseconds now = Now(); now - last_yield_ >= kSeekYield) {
      Show(frame, "seeking");
      emscripten_sleep(0);
      last_yield_ = Now();
    }
    Deliver(frame, keys);
    return Status::kRunning;
  }
  if (!paused_ && !hidden_) {
    const host::Nanoseconds deadline = pacer_.DeadlineFor(frame.tick, Now());
    SleepUntil(deadline);
    if (!paused_ && !hidden_ && Now() - deadline > host::kFrameNanoseconds) ++late_frames_;
  }
  // A pause or a hidden tab is often noticed only here, after the wait for the deadline it
  // came in: the frame is shown held then, so that the page says so.
  std::string_view state = HeldState();
  Show(frame, state.data());
  Deliver(frame, keys);
  if (!paused_ && !hidden_) return Status::kRunning;
  // A paused run, or one in a hidden tab, holds here; it goes on from where it was.
  while (paused_ || hidden_) {
    emscripten_sleep(kPausedPollMilliseconds);
    Deliver(frame, keys);
    // Paused in a tab that was hidden and shown again, say.
    if (const std::string_view held = HeldState(); !held.empty() && held != state) {
      state = held;
      Show(frame, state.data());
    }
  }
  Show(frame, "");
  pacer_.Reanchor(frame.tick, Now());
  return Status::kRunning;
}

}  // namespace

namespace host {

WindowOpenResult OpenWindowFrontEnd(const std::string&, const HostOptions& options) {
  return {std::make_unique<WebFrontEnd>(options), {}};
}

}  // namespace host

// What the page's script calls. They only note what happened; the run takes it up at its next
// frame.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vga_key(const char* code, int down, int repeat) {
  if (g_page != nullptr) g_page->Key(code, down != 0, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void vga_set_hidden(int hidden) {
  if (g_page != nullptr) g_page->SetHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE int vga_toggle_pause() {
  if (g_page == nullptr) return 0;
  g_page->TogglePause();
  return g_page->paused() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double vga_late_frames() {
  return g_page != nullptr ? static_cast<double>(g_page->late_frames()) : 0.0;
}

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vga_link_query() {
  static std::string query;
  query = g_page != nullptr ? g_page->LinkQuery() : std::string();
  return query.c_str();
}

}  // extern "C"
