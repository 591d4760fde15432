// The live picture in a terminal: frames drawn at their deadlines as half blocks in 24-bit
// colour, as real pixels (kitty graphics, sixel) or as symbols; keys in from the terminal's raw
// input. Output never blocks: bytes the terminal has not taken yet go out while the run waits
// for the next deadline, and a frame that comes while they are still going is left out, so the
// newest frame is always the next one shown and the machine's clock is never held up.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/player/live_clock.h"
#include "host/player/screen.h"
#include "host/run_session.h"
#include "host/screens.h"
#include "host/terminal/half_block_encoder.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_holder.h"
#include "host/terminal/picture_fit.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/terminal_mode.h"
#include "host/terminal/terminal_query.h"
#include "host/terminal/terminal_report.h"

namespace host {

namespace {

volatile std::sig_atomic_t g_resized = 0;

extern "C" void OnWindowChange(int) {
  g_resized = 1;
}

// How long the terminal has to answer the queries at the start.
constexpr Nanoseconds kQueryTimeout = 500'000'000;
// A cell's size in pixels when the terminal does not say, for the pixel modes.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// Over SSH the bytes a terminal has not drawn yet wait in buffers this end cannot see, where
// they would hold the picture behind the program: there the run sends at most this much a
// second on average, and a frame that comes before its share of the budget is left out.
// Locally the terminal sets the pace: a frame is left out while the last one is still going.
constexpr std::uint64_t kRemoteBytesPerSecond = 1'000'000;

class TerminalScreen final : public Screen {
 public:
  TerminalScreen(std::string title, const HostOptions& options)
      : title_(std::move(title)),
        request_(*options.terminal),
        over_ssh_(std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr),
        bytes_per_second_(options.terminal_rate.value_or(over_ssh_ ? kRemoteBytesPerSecond : 0)) {}
  ~TerminalScreen() override;

  std::string Open();

  State state() override { return write_failed_ ? State::kLost : State::kOpen; }
  void FrameTaken(const platform::Frame& frame, ScreenInput& input) override;
  void WaitUntil(Nanoseconds deadline, ScreenInput& input) override;
  void WaitForInput(Nanoseconds at_most, ScreenInput& input) override;
  bool WantsFrame(Nanoseconds deadline, bool paced) override;
  ShowResult Show(const ShownFrame& shown) override;
  bool NeedsRedraw() const override { return g_resized != 0; }
  bool ReportsKeyReleases() const override { return flags_.kitty_keyboard; }
  void Finish(const ShownFrame& last) override;
  void WriteStats(const PacingStats& stats) override;

 private:
  // One poll of at most `timeout_ms` (-1: none).
  void PollOnce(int timeout_ms, ScreenInput& input);
  void ReadInput(ScreenInput& input);
  void HandleKey(const TerminalKeyEvent& event, ScreenInput& input);
  void Deliver(const std::vector<PcKeyEvent>& events, ScreenInput& input);
  // Writes what the terminal takes without waiting.
  void Flush();
  // Draws the frame when nothing is pending; false when it had to be left out.
  bool Draw(const platform::Frame& frame, bool changed, const PlayState& state);
  void LayOut();
  void AppendStatus(const platform::Frame& frame, const PlayState& state);

  std::string title_;
  TerminalRequest request_;
  bool over_ssh_;
  std::uint64_t bytes_per_second_;  // 0: no budget
  // Frames go out between the begin and end of a synchronized update, shown once whole.
  bool synchronized_update_ = false;
  // The largest sixel graphic the terminal draws.
  int sixel_max_width_ = kDefaultSixelMaxSize;
  int sixel_max_height_ = kDefaultSixelMaxSize;
  // The kitty image shown now: each frame is a new image over it, and only then is the old
  // one deleted, so that the picture is never missing while one uploads.
  int kitty_image_ = 0;
  int fd_ = -1;
  TerminalMode mode_;
  TerminalModeFlags flags_;
  TerminalPicture picture_ = TerminalPicture::kHalfBlocks;
  struct sigaction previous_winch_ {};
  bool winch_installed_ = false;

  TerminalGeometry geometry_;
  TerminalPlace place_;
  bool layout_valid_ = false;
  // The picture must be sent whole though unchanged: the terminal was cleared.
  bool picture_lost_ = true;
  FrameConverter converter_;
  std::vector<std::uint32_t> scaled_;
  HalfBlockEncoder half_blocks_;
  std::unique_ptr<ChafaEncoder> chafa_;
  std::string status_shown_;

  std::string pending_;
  std::size_t pending_at_ = 0;
  bool write_failed_ = false;
  std::uint64_t bytes_written_ = 0;
  // When the text modes have their budget for the next frame.
  Nanoseconds budget_at_ = 0;
  Nanoseconds first_present_ = 0;

  KeyDecoder decoder_;
  std::unique_ptr<KeyHolder> holder_;
  std::vector<TerminalKeyEvent> events_;
  std::vector<PcKeyEvent> key_events_;
  std::uint64_t frame_number_ = 0;  // the frame taken last, for the key holder

  // Frames shown, and left out while output was still going.
  std::uint64_t shown_ = 0;
  std::uint64_t dropped_ = 0;
};

TerminalScreen::~TerminalScreen() {
  // Whatever is half written goes first, so that the restore bytes are read as such; a
  // terminal that takes nothing more gets CAN at their start instead.
  const Nanoseconds give_up = MonotonicNow() + 500'000'000;
  while (!write_failed_ && pending_at_ < pending_.size() && MonotonicNow() < give_up) {
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, 20);
    Flush();
  }
  mode_.Leave();
  if (winch_installed_) sigaction(SIGWINCH, &previous_winch_, nullptr);
  if (fd_ >= 0) close(fd_);
}

void TerminalScreen::WriteStats(const PacingStats& stats) {
  // With VGA_TERMINAL_STATS=FILE: what went to the terminal, for bench/terminal.
  const char* path = std::getenv("VGA_TERMINAL_STATS");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "w")) {
    const Nanoseconds ran = first_present_ != 0 ? MonotonicNow() - first_present_ : 0;
    std::fprintf(file, "shown: %llu\ndropped: %llu\nreanchors: %llu\nbytes: %llu\nseconds: %.3f\n",
                 static_cast<unsigned long long>(shown_), static_cast<unsigned long long>(dropped_),
                 static_cast<unsigned long long>(stats.reanchors()),
                 static_cast<unsigned long long>(bytes_written_), static_cast<double>(ran) / 1e9);
    std::fclose(file);
  }
}

std::string TerminalScreen::Open() {
  if (isatty(STDOUT_FILENO) == 0) {
    return "--terminal: standard output is not a terminal; run with --headless to run without one";
  }
  // A descriptor of our own on the terminal, non-blocking: the flag belongs to this open file,
  // so standard output and the shell after the run stay as they were.
  const char* name = ttyname(STDOUT_FILENO);
  if (name != nullptr) fd_ = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return std::string("--terminal: cannot open the terminal: ") + std::strerror(errno);
  if (std::string error = mode_.MakeRaw(fd_); !error.empty()) return "--terminal: " + error;

  // The questions, and the answers until the device attributes end them.
  const TerminalReport report =
      AskTerminal(fd_, std::getenv("TMUX") != nullptr, kQueryTimeout, write_failed_);
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const TerminalChoice choice = ChooseTerminalPicture(request_, report, term ? term : "",
                                                      colorterm ? colorterm : "", over_ssh_);
  picture_ = choice.picture;
  std::cerr << title_ << ": terminal: " << choice.note << '\n';

  geometry_.cell_width = report.cell_width;
  geometry_.cell_height = report.cell_height;
  synchronized_update_ = report.synchronized_update;
  if (report.sixel_max_width > 0) {
    sixel_max_width_ = report.sixel_max_width;
    sixel_max_height_ = report.sixel_max_height;
  }
  flags_.kitty_keyboard = report.kitty_keyboard;
  flags_.kitty_graphics = picture_ == TerminalPicture::kKitty;
  holder_ = std::make_unique<KeyHolder>(flags_.kitty_keyboard);
  switch (picture_) {
    case TerminalPicture::kSymbols256:
      chafa_ = std::make_unique<ChafaEncoder>(ChafaEncoder::Kind::kSymbols256);
      break;
    case TerminalPicture::kSymbols16:
      chafa_ = std::make_unique<ChafaEncoder>(ChafaEncoder::Kind::kSymbols16);
      break;
    case TerminalPicture::kHalfBlocks:
    case TerminalPicture::kKitty:
    case TerminalPicture::kSixel:
      break;
  }
  mode_.Arm(flags_);
  pending_ = EnterBytes(flags_);
  Flush();
  // Keys typed while the terminal answered.
  decoder_.Feed(report.other, MonotonicNow(), events_);

  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &previous_winch_);
  winch_installed_ = true;
  g_resized = 1;
  return {};
}

void TerminalScreen::Flush() {
  while (pending_at_ < pending_.size()) {
    const ssize_t written =
        write(fd_, pending_.data() + pending_at_, pending_.size() - pending_at_);
    if (written > 0) {
      pending_at_ += static_cast<std::size_t>(written);
      bytes_written_ += static_cast<std::uint64_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    write_failed_ = true;
    return;
  }
  pending_.clear();
  pending_at_ = 0;
}

void TerminalScreen::LayOut() {
  g_resized = 0;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry_.columns = std::min<int>(size.ws_col, kMaxTerminalCells);
    geometry_.rows = std::min<int>(size.ws_row, kMaxTerminalCells);
    const int cell_width = size.ws_xpixel / size.ws_col;
    const int cell_height = size.ws_ypixel / size.ws_row;
    if (cell_width > 0 && cell_height > 0 && cell_width <= kMaxCellPixels &&
        cell_height <= kMaxCellPixels) {
      geometry_.cell_width = cell_width;
      geometry_.cell_height = cell_height;
    }
  }
  switch (picture_) {
    case TerminalPicture::kHalfBlocks:
      place_ = FitInTerminal(geometry_, 1, 2, false);
      break;
    case TerminalPicture::kKitty:
    case TerminalPicture::kSixel: {
      TerminalGeometry pixels = geometry_;
      if (pixels.cell_width <= 0 || pixels.cell_height <= 0) {
        pixels.cell_width = kDefaultCellWidth;
        pixels.cell_height = kDefaultCellHeight;
      }
      geometry_ = pixels;
      place_ = FitInTerminal(pixels, pixels.cell_width, pixels.cell_height, true);
      if (picture_ == TerminalPicture::kSixel) {
        place_ = LimitPicture(place_, pixels, sixel_max_width_, sixel_max_height_, 6);
      }
      if (place_.width > kMaxPicturePixels || place_.height > kMaxPicturePixels) {
        // Sizes no terminal has: the text mode, whose cells are bounded, draws instead.
        picture_ = TerminalPicture::kHalfBlocks;
        place_ = FitInTerminal(geometry_, 1, 2, false);
      }
      break;
    }
    case TerminalPicture::kSymbols256:
    case TerminalPicture::kSymbols16:
      place_ = FitInTerminal(geometry_, 1, 2, true);
      // chafa works from the frame as it is; the place says where its cells go.
      place_.width = static_cast<int>(platform::kScreenWidth);
      place_.height = static_cast<int>(platform::kScreenHeight);
      break;
  }
  scaled_.assign(static_cast<std::size_t>(place_.width) * static_cast<std::size_t>(place_.height),
                 0);
  half_blocks_.Reset(place_.columns, place_.rows);
  status_shown_.clear();
  picture_lost_ = true;
  layout_valid_ = true;
  pending_ += "\x1b[0m\x1b[2J";
  if (flags_.kitty_graphics) pending_ += "\x1b_Ga=d,d=A,q=2\x1b\\";
  kitty_image_ = 0;
}

void TerminalScreen::AppendStatus(const platform::Frame& frame, const PlayState& state) {
  if (place_.status_row < 0) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", platform::TicksToSeconds(frame.tick));
  std::string text = title_ + "  " + time + "  ";
  if (!state.words.empty() && state.words != "paused") {
    text += state.words;
  } else {
    if (state.paused) {
      text += "paused at frame " + std::to_string(frame.number) +
              ": Ctrl+F9 resumes, Ctrl+F10 steps, Ctrl+F7 steps back; ";
    }
    text += "Esc ends the program, Ctrl+C stops it";
  }
  const auto room = static_cast<std::size_t>(geometry_.columns - place_.column);
  if (text.size() > room) text.resize(room);
  if (text == status_shown_) return;
  status_shown_ = text;
  pending_ += "\x1b[0m\x1b[" + std::to_string(place_.status_row + 1) + ";1H\x1b[2K\x1b[" +
              std::to_string(place_.status_row + 1) + ';' + std::to_string(place_.column + 1) +
              "H" + text;
}

bool TerminalScreen::Draw(const platform::Frame& frame, bool changed, const PlayState& state) {
  if (!pending_.empty()) {
    ++dropped_;
    return false;
  }
  if (first_present_ == 0) first_present_ = MonotonicNow();
  // Where the terminal knows synchronized updates it shows the frame only once it is whole:
  // no rows of one frame over another's.
  constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
  if (synchronized_update_) pending_ += kBeginUpdate;
  if (g_resized != 0 || !layout_valid_) LayOut();
  if (picture_ == TerminalPicture::kHalfBlocks) {
    converter_.ConvertScaled(frame, scaled_.data(), static_cast<std::size_t>(place_.width),
                             place_.width, place_.height, {0, 0, place_.width, place_.height});
    half_blocks_.Encode(scaled_.data(), place_.height, place_.column, place_.row, pending_);
  } else if (changed || picture_lost_) {
    picture_lost_ = false;
    if (picture_ == TerminalPicture::kSymbols256 || picture_ == TerminalPicture::kSymbols16) {
      converter_.Convert(frame, scaled_.data(), platform::kScreenWidth);
    } else {
      converter_.ConvertScaled(frame, scaled_.data(), static_cast<std::size_t>(place_.width),
                               place_.width, place_.height, {0, 0, place_.width, place_.height});
    }
    if (picture_ == TerminalPicture::kKitty || picture_ == TerminalPicture::kSixel) {
      pending_ +=
          "\x1b[" + std::to_string(place_.row + 1) + ';' + std::to_string(place_.column + 1) + 'H';
    }
    if (picture_ == TerminalPicture::kKitty) {
      const int shown = kitty_image_;
      kitty_image_ = shown == 1 ? 2 : 1;
      EncodeKittyImage(scaled_.data(), place_.width, place_.height, place_.columns, place_.rows,
                       kitty_image_, pending_);
      if (shown != 0) KittyDeleteImage(shown, pending_);
    } else if (picture_ == TerminalPicture::kSixel) {
      EncodeSixelImage(scaled_.data(), place_.width, place_.height, pending_);
    } else {
      chafa_->Encode(scaled_.data(), place_.width, place_.height, place_, geometry_.cell_width,
                     geometry_.cell_height, pending_);
    }
  }
  AppendStatus(frame, state);
  if (synchronized_update_) {
    if (pending_.size() == kBeginUpdate.size()) {
      pending_.clear();
    } else {
      pending_ += "\x1b[?2026l";
    }
  }
  if (!pending_.empty()) ++shown_;
  if (bytes_per_second_ > 0) {
    budget_at_ = MonotonicNow() +
                 static_cast<Nanoseconds>(pending_.size() * 1'000'000'000ULL / bytes_per_second_);
  }
  Flush();
  return true;
}

ShowResult TerminalScreen::Show(const ShownFrame& shown) {
  if (!Draw(shown.frame, shown.changed, shown.state)) return {ShowResult::Outcome::kLeftOut};
  return {};
}

bool TerminalScreen::WantsFrame(Nanoseconds, bool) {
  if (bytes_per_second_ > 0 && MonotonicNow() < budget_at_) {
    ++dropped_;
    return false;
  }
  return true;
}

void TerminalScreen::Deliver(const std::vector<PcKeyEvent>& events, ScreenInput& input) {
  for (const PcKeyEvent& event : events) input.ToMachine(event.key, event.transition);
}

void TerminalScreen::FrameTaken(const platform::Frame& frame, ScreenInput& input) {
  frame_number_ = frame.number;
  key_events_.clear();
  holder_->Tick(frame.number, key_events_);
  Deliver(key_events_, input);
}

void TerminalScreen::HandleKey(const TerminalKeyEvent& event, ScreenInput& input) {
  // Raw input turns Ctrl+C and Ctrl+Z into keys; they stop the run and the process as the
  // signals do.
  if (event.ctrl && (event.key == "c" || event.key == "z") &&
      event.transition == KeyTransition::kPress) {
    std::raise(event.key == "c" ? SIGINT : SIGTSTP);
    return;
  }
  const std::optional<PcKey> key = FindPcKey(event.key);
  if (!key) return;
  if (input.RouteKey({*key, event.transition, event.ctrl, event.alt}) != KeyRoute::kMachine) {
    return;
  }
  // The terminal's own key: held down for a while where the terminal reports no release.
  key_events_.clear();
  holder_->Event(event, frame_number_, key_events_);
  Deliver(key_events_, input);
}

void TerminalScreen::ReadInput(ScreenInput& input) {
  char buffer[256];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), MonotonicNow(),
                    events_);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  decoder_.Expire(MonotonicNow(), events_);
  for (const TerminalKeyEvent& event : events_) HandleKey(event, input);
  events_.clear();
}

void TerminalScreen::PollOnce(int timeout_ms, ScreenInput& input) {
  if (mode_.StopIfAsked()) {
    // Back from a stop: what was half written is gone, and the screen is drawn anew.
    pending_.clear();
    pending_at_ = 0;
    layout_valid_ = false;
  }
  const bool writing = pending_at_ < pending_.size();
  pollfd poll_fd{fd_, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
  const int ready = poll(&poll_fd, 1, timeout_ms);
  if (ready > 0 && (poll_fd.revents & (POLLERR | POLLNVAL)) != 0) write_failed_ = true;
  if (ready > 0 && (poll_fd.revents & POLLOUT) != 0) Flush();
  ReadInput(input);
}

void TerminalScreen::WaitUntil(Nanoseconds deadline, ScreenInput& input) {
  for (;;) {
    if (PendingStopSignal() != 0 || write_failed_) return;
    const Nanoseconds now = MonotonicNow();
    Nanoseconds until = deadline;
    if (const auto escape = decoder_.deadline()) until = std::min(until, *escape);
    if (until <= now) {
      PollOnce(0, input);
      if (deadline <= MonotonicNow()) return;
      continue;
    }
    // Rounded up to whole milliseconds: never woken before the deadline.
    PollOnce(static_cast<int>((until - now + 999'999) / 1'000'000), input);
  }
}

void TerminalScreen::WaitForInput(Nanoseconds at_most, ScreenInput& input) {
  if (write_failed_) return;
  PollOnce(static_cast<int>(at_most / 1'000'000), input);
}

void TerminalScreen::Finish(const ShownFrame& last) {
  if (write_failed_) return;
  const Nanoseconds give_up = MonotonicNow() + 200'000'000;
  while (!pending_.empty() && !write_failed_ && MonotonicNow() < give_up) {
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, 20);
    Flush();
  }
  Draw(last.frame, last.changed, last.state);
}

}  // namespace

ScreenOpenResult OpenTerminalScreen(const std::string& title, const HostOptions& options) {
  auto screen = std::make_unique<TerminalScreen>(title, options);
  if (std::string error = screen->Open(); !error.empty()) return {nullptr, error};
  return {std::move(screen), {}};
}

}  // namespace host
