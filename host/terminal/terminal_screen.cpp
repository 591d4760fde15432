// The live picture in a terminal: frames drawn at their deadlines as half blocks in 24-bit
// colour, as real pixels (kitty graphics, sixel) or as half blocks in the terminal's palette
// (symbols); keys in from the terminal's raw input. Output never blocks: bytes the terminal has not taken yet go out while the run waits
// for the next deadline, and a frame that comes while they are still going, or before the
// link has drained the last one (link_pace.h), is left out, so the newest frame is always the
// next one shown and the machine's clock is never held up.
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
#include "host/terminal/link_pace.h"
#include "host/terminal/picture_fit.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/status_line.h"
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
// tmux is asked by a process of its own, which a busy machine may take a second or more to
// start and answer; it ends as soon as tmux has answered, so the wait is that long only when
// tmux does not.
constexpr Nanoseconds kTmuxQueryTimeout = 3'000'000'000;
// A cell's size in pixels when the terminal does not say, for the pixel modes.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// A wait for room that began this soon after the write that found the link full began with it
// still full: the writer was not busy elsewhere meanwhile.
constexpr Nanoseconds kPromptWait = 1'000'000;
// The largest sixel graphic drawn where the terminal does not say, in a window however large.
constexpr int kMaxWindowSixel = 4096;
// A pixel mode that auto chose falls behind when, over a second of play, at least this share
// of the frames is left out; it moves down then (NextModeDown), once.
constexpr Nanoseconds kBehindWindow = 1'000'000'000;
constexpr std::uint64_t kBehindPercent = 25;
// How long the status line says that the mode moved down.
constexpr Nanoseconds kNoteShown = 6'000'000'000;

class TerminalScreen final : public Screen {
 public:
  TerminalScreen(std::string title, const HostOptions& options)
      : title_(std::move(title)),
        request_(*options.terminal),
        over_ssh_(std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr),
        rate_cap_(options.terminal_rate.value_or(0)),
        pace_(rate_cap_) {}
  ~TerminalScreen() override;

  std::string Open();

  State state() override { return write_failed_ ? State::kLost : State::kOpen; }
  void FrameTaken(const platform::Frame& frame, ScreenInput& input) override;
  void WaitUntil(Nanoseconds deadline, ScreenInput& input) override;
  void WaitForInput(Nanoseconds at_most, ScreenInput& input) override;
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
  // Writes what the terminal takes without waiting; `after_wait`: woken by room for it.
  void Flush(bool after_wait = false);
  // Draws the frame when nothing is pending and the link has drained the last one (or when
  // `unpaced`: the last frame, and frames hurried through, of which the player hands over few
  // and between which it looks at the terminal too seldom to time the link); false when it had
  // to be left out.
  bool Draw(const platform::Frame& frame, bool changed, const PlayState& state, bool unpaced);
  void LayOut();
  std::string StatusText(const platform::Frame& frame, const PlayState& state);
  void AppendStatus(const std::string& text, std::string& out);
  // The status line changed while a frame still goes out: where the picture is text, the line
  // goes ahead of the rest of it, so that a key's answer does not wait for a slow link.
  void SendStatusAhead(const std::string& text);
// A pixel mode that auto chose and that falls behind moves down a mode.
  void NoteFrame(bool left_out, Nanoseconds now);
  void UsePicture(TerminalPicture picture);

  std::string title_;
  TerminalRequest request_;
  bool over_ssh_;
  std::uint64_t rate_cap_;  // --terminal-rate; 0: none
  LinkPace pace_;
  TerminalReport report_;
  bool direct_colour_ = false;
  // Frames offered and left out since behind_from_, while auto's pixel mode is on trial.
  Nanoseconds behind_from_ = 0;
  std::uint64_t behind_offered_ = 0;
  std::uint64_t behind_left_out_ = 0;
  std::string moved_note_;    // why the mode moved down, for stderr at the end
  std::string moved_status_;  // and shorter, for the status line a while
  Nanoseconds moved_note_until_ = 0;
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
  std::string status_shown_;
  // Where the status line of the frame going out lies in pending_ (empty when from == to).
  std::size_t status_from_ = 0;
  std::size_t status_to_ = 0;
  // The player's state as the last frame drawn showed it.
  std::string drawn_words_;
  std::string drawn_notice_;
  bool drawn_paused_ = false;

  std::string pending_;
  std::size_t pending_at_ = 0;
  // The rest waits for the link to drain what it was handed (LinkPace::Allowance).
  bool held_back_ = false;
  // When a write last found the link full (0: not since the frame began), and when the last
  // wait for room began.
  Nanoseconds full_at_ = 0;
  Nanoseconds wait_began_ = 0;
  bool write_failed_ = false;
  std::uint64_t bytes_written_ = 0;
  Nanoseconds first_present_ = 0;

  KeyDecoder decoder_;
  std::unique_ptr<KeyHolder> holder_;
  std::vector<TerminalKeyEvent> events_;
  std::vector<PcKeyEvent> key_events_;
  std::uint64_t frame_number_ = 0;  // the frame taken last, for the key holder

  // Frames shown, and left out while output was still going.
  std::uint64_t shown_ = 0;
  std::uint64_t dropped_ = 0;
  // Shown once the first second is over: the rate a terminal holds, its start left out.
  std::uint64_t shown_after_first_second_ = 0;
  std::uint64_t left_out_after_first_second_ = 0;
};

TerminalScreen::~TerminalScreen() {
  // Whatever is half written goes first, so that the restore bytes are read as such; a
  // terminal that takes nothing more gets CAN at their start instead.
  const Nanoseconds give_up = MonotonicNow() + 500'000'000;
  pace_.Release();
  while (!write_failed_ && pending_at_ < pending_.size() && MonotonicNow() < give_up) {
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, 20);
    Flush();
  }
  mode_.Leave();
  if (winch_installed_) sigaction(SIGWINCH, &previous_winch_, nullptr);
  if (fd_ >= 0) close(fd_);
  if (!moved_note_.empty()) std::cerr << title_ << ": terminal: " << moved_note_ << '\n';
  // More than one frame in twenty left out: why.
  if (dropped_ * 20 > shown_ + dropped_ && pace_.drain_rate() > 0) {
    std::cerr << title_ << ": terminal: " << dropped_ << " of " << shown_ + dropped_
              << " frames left out: the terminal took " << pace_.drain_rate()
              << " bytes a second, less than the picture needs\n";
  }
}

void TerminalScreen::WriteStats(const PacingStats& stats) {
  // With VGA_TERMINAL_STATS=FILE: what went to the terminal, for bench/terminal.
  const char* path = std::getenv("VGA_TERMINAL_STATS");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "w")) {
    const Nanoseconds ran = first_present_ != 0 ? MonotonicNow() - first_present_ : 0;
    std::fprintf(file,
                 "shown: %llu\ndropped: %llu\nreanchors: %llu\nbytes: %llu\nseconds: %.3f\n"
                 "drain_rate: %llu\npicture: %s\ncpu_seconds: %.3f\nshown_after_1s: %llu\n"
                 "left_out_after_1s: %llu\n",
                 static_cast<unsigned long long>(shown_), static_cast<unsigned long long>(dropped_),
                 static_cast<unsigned long long>(stats.reanchors()),
                 static_cast<unsigned long long>(bytes_written_), static_cast<double>(ran) / 1e9,
                 static_cast<unsigned long long>(pace_.drain_rate()), PictureName(picture_),
                 static_cast<double>(ProcessCpuNow()) / 1e9,
                 static_cast<unsigned long long>(shown_after_first_second_),
                 static_cast<unsigned long long>(left_out_after_first_second_));
    std::fclose(file);
  }
}

std::string TerminalScreen::Open() {
  if (isatty(STDOUT_FILENO) == 0) {
    return "--terminal: standard output is not a terminal; run with --headless to run without one";
  }
  const char* term = std::getenv("TERM");
  if (std::string refusal = RefuseTerminal(term ? term : ""); !refusal.empty()) return refusal;
  // A descriptor of our own on the terminal, non-blocking: the flag belongs to this open file,
  // so standard output and the shell after the run stay as they were.
  const char* name = ttyname(STDOUT_FILENO);
  if (name != nullptr) fd_ = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return std::string("--terminal: cannot open the terminal: ") + std::strerror(errno);
  if (std::string error = mode_.MakeRaw(fd_); !error.empty()) return "--terminal: " + error;

  // The questions, and the answers until the device attributes end them.
  const bool inside_tmux = std::getenv("TMUX") != nullptr;
  report_ = AskTerminal(fd_, inside_tmux, kQueryTimeout, write_failed_);
  const TmuxOuter tmux = inside_tmux ? AskTmux(kTmuxQueryTimeout) : TmuxOuter{};
  const char* colorterm = std::getenv("COLORTERM");
  const TerminalChoice choice = ChooseTerminalPicture(request_, report_, term ? term : "",
                                                      colorterm ? colorterm : "", over_ssh_, tmux);
  direct_colour_ = choice.direct_colour;
  // Frames are left out only where the terminal takes the bytes slower than they come (said
  // at the end, with the rate it took them at), or to keep to a rate asked for (said now).
  std::cerr << title_ << ": terminal: " << choice.note;
  if (rate_cap_ > 0) {
    std::cerr << "; at most " << rate_cap_
              << " bytes a second (--terminal-rate), frames left out to keep to it";
  }
  std::cerr << '\n';

  synchronized_update_ = report_.synchronized_update;
  if (report_.sixel_max_width > 0) {
    sixel_max_width_ = report_.sixel_max_width;
    sixel_max_height_ = report_.sixel_max_height;
  }
  flags_.kitty_keyboard = report_.kitty_keyboard;
  holder_ = std::make_unique<KeyHolder>(flags_.kitty_keyboard);
  UsePicture(choice.picture);
  mode_.Arm(flags_);
  pending_ = EnterBytes(flags_);
  Flush();
  // Keys typed while the terminal answered.
  decoder_.Feed(report_.other, MonotonicNow(), events_);

  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &previous_winch_);
  winch_installed_ = true;
  g_resized = 1;
  return {};
}

void TerminalScreen::UsePicture(TerminalPicture picture) {
  picture_ = picture;
  // Once kitty images were shown they are deleted on every ending, whatever is drawn later.
  if (picture_ == TerminalPicture::kKitty) flags_.kitty_graphics = true;
  half_blocks_.SetColours(picture_ == TerminalPicture::kSymbols256  ? HalfBlockColours::kPalette256
                          : picture_ == TerminalPicture::kSymbols16 ? HalfBlockColours::kPalette16
                                                                    : HalfBlockColours::kDirect);
  layout_valid_ = false;
}

void TerminalScreen::NoteFrame(bool left_out, Nanoseconds now) {
  const bool on_trial = request_ == TerminalRequest::kAuto && moved_note_.empty() &&
                        (picture_ == TerminalPicture::kKitty || picture_ == TerminalPicture::kSixel);
  if (!on_trial) return;
  if (behind_from_ == 0) {
    // The first second is not judged: the first frames are the largest, and the terminal is
    // still setting itself up.
    behind_from_ = now + kBehindWindow;
    return;
  }
  if (now < behind_from_) return;
  ++behind_offered_;
  if (left_out) ++behind_left_out_;
  if (now - behind_from_ < kBehindWindow) return;
  const bool behind = behind_left_out_ * 100 >= behind_offered_ * kBehindPercent;
  const std::uint64_t offered = behind_offered_;
  const std::uint64_t left = behind_left_out_;
  behind_from_ = now;
  behind_offered_ = 0;
  behind_left_out_ = 0;
  if (!behind) return;
  const TerminalPicture lower = NextModeDown(picture_, report_, direct_colour_);
  if (lower == picture_) return;
  moved_note_ = std::string(PictureName(lower)) + " from now on: " + PictureName(picture_) +
                " fell behind, " + std::to_string(left) + " of " + std::to_string(offered) +
                " frames left out in a second";
  moved_status_ = std::string(PictureName(lower)) + " now: " + PictureName(picture_) +
                  " fell behind";
  moved_note_until_ = now + kNoteShown;
  UsePicture(lower);
}

void TerminalScreen::Flush(bool after_wait) {
  held_back_ = false;
  std::size_t wrote = 0;
  while (pending_at_ < pending_.size()) {
    const std::size_t allowed = pace_.Allowance(MonotonicNow());
    if (allowed == 0) {
      held_back_ = true;
      return;
    }
    const ssize_t written = write(fd_, pending_.data() + pending_at_,
                                  std::min(allowed, pending_.size() - pending_at_));
    if (written > 0) {
      pending_at_ += static_cast<std::size_t>(written);
      bytes_written_ += static_cast<std::uint64_t>(written);
      pace_.Wrote(static_cast<std::size_t>(written));
      wrote += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Full now and full when the wait for room began: what went in is what was drained.
      const Nanoseconds now = MonotonicNow();
      if (after_wait && full_at_ != 0 && wait_began_ - full_at_ < kPromptWait) {
        pace_.Drained(wrote, now - full_at_);
      }
      pace_.Blocked();
      full_at_ = now;
      return;
    }
    write_failed_ = true;
    return;
  }
  pending_.clear();
  pending_at_ = 0;
  status_from_ = status_to_ = 0;
  full_at_ = 0;
  pace_.FrameWritten();
}

void TerminalScreen::LayOut() {
  g_resized = 0;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry_.columns = std::min<int>(size.ws_col, kMaxTerminalCells);
    geometry_.rows = std::min<int>(size.ws_row, kMaxTerminalCells);
  }
  // A resize keeps the cell (the font is the same): the terminal's own answers stand.
  const CellSize cell =
      ChooseCellSize(report_, size.ws_xpixel, size.ws_ypixel, size.ws_col, size.ws_row);
  geometry_.cell_width = cell.width;
  geometry_.cell_height = cell.height;
  switch (picture_) {
    case TerminalPicture::kHalfBlocks:
    case TerminalPicture::kSymbols256:
    case TerminalPicture::kSymbols16:
      place_ = FitInTerminal(geometry_, 1, 2, false);
      break;
    case TerminalPicture::kKitty:
    case TerminalPicture::kSixel: {
      const bool sized = geometry_.cell_width > 0 && geometry_.cell_height > 0;
      TerminalGeometry pixels = geometry_;
      if (pixels.cell_width <= 0 || pixels.cell_height <= 0) {
        pixels.cell_width = kDefaultCellWidth;
        pixels.cell_height = kDefaultCellHeight;
      }
      geometry_ = pixels;
      place_ = FitInTerminal(pixels, pixels.cell_width, pixels.cell_height, true);
      if (picture_ == TerminalPicture::kSixel) {
        // A terminal that does not say its largest sixel graphic (or answers XTSMGRAPHICS
        // with its failure) is taken to draw one as large as its window, where the window's
        // size is known: the default would cut a large window's picture short.
        const bool said = report_.sixel_max_width > 0;
        const int max_width = said || !sized ? sixel_max_width_
                                             : std::min(kMaxWindowSixel,
                                                        pixels.columns * pixels.cell_width);
        const int max_height = said || !sized ? sixel_max_height_
                                              : std::min(kMaxWindowSixel,
                                                         pixels.rows * pixels.cell_height);
        place_ = LimitPicture(place_, pixels, max_width, max_height, 6);
      }
      if (place_.width > kMaxPicturePixels || place_.height > kMaxPicturePixels) {
        // Sizes no terminal has: the text mode, whose cells are bounded, draws instead.
        picture_ = TerminalPicture::kHalfBlocks;
        place_ = FitInTerminal(geometry_, 1, 2, false);
      }
      break;
    }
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

std::string TerminalScreen::StatusText(const platform::Frame& frame, const PlayState& state) {
  if (place_.status_row < 0) return {};
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", platform::TicksToSeconds(frame.tick));
  const bool noting = !moved_note_.empty() && MonotonicNow() < moved_note_until_;
  // The player's notice (a step's operation, Ctrl+F5's choice) where no note of the
  // terminal's own is shown.
  return FitStatusLine({title_, time, state.words, state.paused, frame.number,
                        noting ? std::string_view(moved_status_) : std::string_view(state.notice),
                        state.phase},
                       geometry_.columns);
}

void TerminalScreen::AppendStatus(const std::string& text, std::string& out) {
  if (place_.status_row < 0 || text == status_shown_) return;
  status_shown_ = text;
  // Under the picture where it fits there, else as far left as it must go to fit.
  const int column =
      std::max(0, std::min(place_.column, geometry_.columns - static_cast<int>(text.size())));
  out += "\x1b[0m\x1b[" + std::to_string(place_.status_row + 1) + ";1H\x1b[2K\x1b[" +
         std::to_string(place_.status_row + 1) + ';' + std::to_string(column + 1) + "H" + text;
}

void TerminalScreen::SendStatusAhead(const std::string& text) {
  if (picture_ == TerminalPicture::kKitty || picture_ == TerminalPicture::kSixel) return;
  if (text == status_shown_ || !layout_valid_) return;
  // The text modes' bytes are sequences and characters: an escape begins a sequence and is no
  // part of a character, so the line goes in before the next one not yet written, between DECSC
  // and DECRC, which keep the cursor and the colours the rest of the frame goes on with.
  const std::size_t at = pending_.find('\x1b', pending_at_);
  if (at == std::string::npos) return;
  // The frame's own line, still to go after it, would write the old words over the answer.
  if (status_to_ > status_from_ && status_from_ >= at && status_to_ <= pending_.size()) {
    pending_.erase(status_from_, status_to_ - status_from_);
  }
  status_from_ = status_to_ = 0;
  std::string ahead = "\x1b" "7";
  AppendStatus(text, ahead);
  ahead += "\x1b" "8";
  pending_.insert(at, ahead);
}

bool TerminalScreen::Draw(const platform::Frame& frame, bool changed, const PlayState& state,
                          bool unpaced) {
  const Nanoseconds now = MonotonicNow();
  // A change of what the run does (paused, resumed, seeking) is a key's answer: it goes out
  // as soon as the link has room, whatever the pace.
  const bool answer = state.words != drawn_words_ || state.paused != drawn_paused_ ||
                      state.notice != drawn_notice_;
  if (!pending_.empty() || (!unpaced && !answer && !pace_.Ready(now))) {
    if (answer && !pending_.empty()) {
      SendStatusAhead(StatusText(frame, state));
      drawn_words_ = state.words;
      drawn_notice_ = state.notice;
      drawn_paused_ = state.paused;
    }
    // A held run's picture drawn again is no frame of the run's.
    if (!state.paused) {
      ++dropped_;
      if (first_present_ != 0 && now - first_present_ >= 1'000'000'000) {
        ++left_out_after_first_second_;
      }
    }
    return false;
  }
  drawn_words_ = state.words;
  drawn_notice_ = state.notice;
  drawn_paused_ = state.paused;
  if (first_present_ == 0) first_present_ = now;
  // Where the terminal knows synchronized updates it shows the frame only once it is whole:
  // no rows of one frame over another's.
  constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
  if (synchronized_update_) pending_ += kBeginUpdate;
  if (g_resized != 0 || !layout_valid_) LayOut();
  // A key's answer goes ahead of the picture in text, which may take a slow link a while (the
  // pixel modes are chosen only where the link is fast).
  const bool pixels = picture_ == TerminalPicture::kKitty || picture_ == TerminalPicture::kSixel;
  if (answer && !pixels) AppendStatus(StatusText(frame, state), pending_);
  if (!pixels) {
    // The encoder writes only the cells that changed.
    converter_.ConvertScaled(frame, scaled_.data(), static_cast<std::size_t>(place_.width),
                             place_.width, place_.height, {0, 0, place_.width, place_.height});
    half_blocks_.Encode(scaled_.data(), place_.height, place_.column, place_.row, pending_);
  } else if (changed || picture_lost_) {
    picture_lost_ = false;
    converter_.ConvertScaled(frame, scaled_.data(), static_cast<std::size_t>(place_.width),
                             place_.width, place_.height, {0, 0, place_.width, place_.height});
    pending_ +=
        "\x1b[" + std::to_string(place_.row + 1) + ';' + std::to_string(place_.column + 1) + 'H';
    if (picture_ == TerminalPicture::kKitty) {
      const int shown = kitty_image_;
      kitty_image_ = shown == 1 ? 2 : 1;
      EncodeKittyImage(scaled_.data(), place_.width, place_.height, place_.columns, place_.rows,
                       kitty_image_, pending_);
      if (shown != 0) KittyDeleteImage(shown, pending_);
    } else {
      EncodeSixelImage(scaled_.data(), place_.width, place_.height, pending_);
    }
  }
  status_from_ = pending_.size();
  AppendStatus(StatusText(frame, state), pending_);
  status_to_ = pending_.size();
  if (synchronized_update_) {
    if (pending_.size() == kBeginUpdate.size()) {
      pending_.clear();
      status_from_ = status_to_ = 0;
    } else {
      pending_ += "\x1b[?2026l";
    }
  }
  if (!pending_.empty()) {
    ++shown_;
    if (now - first_present_ >= 1'000'000'000) ++shown_after_first_second_;
    if (!unpaced) pace_.FrameStarted(pending_.size(), now);
  }
  Flush();
  return true;
}

ShowResult TerminalScreen::Show(const ShownFrame& shown) {
  const bool drawn = Draw(shown.frame, shown.changed, shown.state, shown.hurried);
  // Only frames of a run playing at its pace say whether the mode holds.
  if (!shown.hurried && !shown.state.paused && shown.state.words.empty()) {
    NoteFrame(!drawn, MonotonicNow());
  }
  if (!drawn) return {ShowResult::Outcome::kLeftOut};
  return {};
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
    status_from_ = status_to_ = 0;
    layout_valid_ = false;
  }
  const bool writing = pending_at_ < pending_.size();
  // Held back, the rest goes when the link has drained enough, not when the kernel has room.
  if (writing && held_back_) {
    const Nanoseconds wait = pace_.AllowanceAt() - MonotonicNow();
    const int wait_ms = static_cast<int>(std::max<Nanoseconds>(0, wait + 999'999) / 1'000'000);
    if (timeout_ms < 0 || wait_ms < timeout_ms) timeout_ms = wait_ms;
  }
  const bool for_room = writing && !held_back_;
  pollfd poll_fd{fd_, static_cast<short>(POLLIN | (for_room ? POLLOUT : 0)), 0};
  if (for_room) wait_began_ = MonotonicNow();
  const int ready = poll(&poll_fd, 1, timeout_ms);
  if (ready > 0 && (poll_fd.revents & (POLLERR | POLLNVAL)) != 0) write_failed_ = true;
  const bool room = for_room && ready > 0 && (poll_fd.revents & POLLOUT) != 0;
  if (room || (writing && held_back_)) Flush(room);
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
  pace_.Release();
  while (!pending_.empty() && !write_failed_ && MonotonicNow() < give_up) {
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, 20);
    Flush();
  }
  Draw(last.frame, last.changed, last.state, true);
}

}  // namespace

ScreenOpenResult OpenTerminalScreen(const std::string& title, const HostOptions& options) {
  auto screen = std::make_unique<TerminalScreen>(title, options);
  if (std::string error = screen->Open(); !error.empty()) return {nullptr, error};
  return {std::move(screen), {}};
}

}  // namespace host
