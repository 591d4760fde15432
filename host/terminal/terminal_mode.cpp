#include "host/terminal/terminal_mode.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/player/live_clock.h"

namespace host {

namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the fatal-signal handler needs, set before it can run: the descriptor, the settings to
// put back and the bytes to write.
int g_fd = -1;
termios g_saved{};
volatile std::sig_atomic_t g_raw = 0;
char g_restore[128];
volatile std::sig_atomic_t g_restore_length = 0;
struct sigaction g_previous[kFatalSignals.size()];
bool g_handlers_installed = false;

volatile std::sig_atomic_t g_stop_asked = 0;
struct sigaction g_previous_stop {};
bool g_stop_handler_installed = false;

extern "C" void OnStopAsked(int) {
  g_stop_asked = 1;
}

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStopAsked;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, g_stop_handler_installed ? nullptr : &g_previous_stop);
  g_stop_handler_installed = true;
}

void RemoveStopHandler() {
  if (!g_stop_handler_installed) return;
  sigaction(SIGTSTP, &g_previous_stop, nullptr);
  g_stop_handler_installed = false;
}

Nanoseconds SignalSafeNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanoseconds{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Writes the restore bytes from a signal handler: only async-signal-safe calls. The descriptor
// is non-blocking and may be full of a frame the terminal has not taken yet: the handler waits
// for room (up to a second) instead of giving up, and the bytes begin with CAN, which ends
// whatever sequence the frame was cut off in.
void WriteAll(int fd, const char* bytes, std::size_t length, Nanoseconds give_up);

void WriteRestoreFromHandler() {
  WriteAll(g_fd, g_restore, static_cast<std::size_t>(g_restore_length),
           SignalSafeNow() + 1'000'000'000);
}

extern "C" void OnFatalSignal(int signal_number) {
  if (g_fd >= 0) {
    const int saved_errno = errno;
    WriteRestoreFromHandler();
    if (g_raw != 0) tcsetattr(g_fd, TCSADRAIN, &g_saved);
    errno = saved_errno;
  }
  // On to the handler that was there (the sanitizers' report, or the default core dump).
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  }
  raise(signal_number);
}

void InstallFatalHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_NODEFER | SA_RESETHAND);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &g_previous[i]);
  }
}

void RemoveFatalHandlers() {
  if (!g_handlers_installed) return;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  }
  g_handlers_installed = false;
}

// Writes all of `bytes` to a descriptor that may be non-blocking, waiting for room until
// `give_up` on the monotonic clock. Only async-signal-safe calls: the fatal-signal handler
// writes with it too.
void WriteAll(int fd, const char* bytes, std::size_t length, Nanoseconds give_up) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
    const Nanoseconds left = give_up - SignalSafeNow();
    if (left <= 0) return;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left / 1'000'000) + 1);
  }
}

void WriteAll(int fd, const std::string& bytes, Nanoseconds give_up) {
  WriteAll(fd, bytes.data(), bytes.size(), give_up);
}

}  // namespace

std::string RestoreBytes(const TerminalModeFlags& flags) {
  std::string bytes = "\x18\x1b[0m";
  if (flags.kitty_graphics) bytes += "\x1b_Ga=d,d=A,q=2\x1b\\";
  if (flags.kitty_keyboard) bytes += "\x1b[<u";
  bytes += "\x1b[?7h\x1b[?25h\x1b[?1049l";
  return bytes;
}

std::string EnterBytes(const TerminalModeFlags& flags) {
  std::string bytes = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
  // 1 + 2 + 8: keys told apart from text, their releases reported, every key as a sequence.
  if (flags.kitty_keyboard) bytes += "\x1b[>11u";
  return bytes;
}

std::string TerminalMode::MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0)
    return std::string("cannot read its settings: ") + std::strerror(errno);
  fd_ = fd;
  saved_ = settings;
  g_fd = fd;
  g_saved = settings;
  cfmakeraw(&settings);
  // Output as it was: raw mode would also stop the terminal turning "\n" into a new line for
  // whatever else writes to it, and we position every byte ourselves anyway.
  settings.c_oflag = saved_.c_oflag;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  raw_settings_ = settings;
  InstallFatalHandlers();
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    return std::string("cannot set it to raw input: ") + std::strerror(errno);
  }
  raw_ = true;
  g_raw = 1;
  return {};
}

void TerminalMode::Arm(const TerminalModeFlags& flags) {
  flags_ = flags;
  armed_ = true;
  InstallStopHandler();
  const std::string bytes = RestoreBytes(flags);
  const std::size_t length = std::min(bytes.size(), sizeof g_restore);
  std::memcpy(g_restore, bytes.data(), length);
  g_restore_length = static_cast<std::sig_atomic_t>(length);
}

void TerminalMode::Suspend() {
  if (fd_ < 0 || suspended_) return;
  suspended_ = true;
  if (armed_) WriteAll(fd_, RestoreBytes(flags_), MonotonicNow() + 1'000'000'000);
  if (raw_) tcsetattr(fd_, TCSADRAIN, &saved_);
  // The fatal-signal handler must not write the restore bytes again over the shell.
  g_raw = 0;
  g_restore_length = 0;
}

void TerminalMode::Resume() {
  if (fd_ < 0 || !suspended_) return;
  suspended_ = false;
  if (raw_) {
    tcsetattr(fd_, TCSANOW, &raw_settings_);
    g_raw = 1;
  }
  if (armed_) {
    Arm(flags_);
    WriteAll(fd_, EnterBytes(flags_), MonotonicNow() + 1'000'000'000);
  }
}

bool TerminalMode::StopIfAsked() {
  if (g_stop_asked == 0) return false;
  g_stop_asked = 0;
  Suspend();
  // Stopped by the signal's own default action, as the shell expects; SIGCONT goes on here.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  InstallStopHandler();
  Resume();
  return true;
}

void TerminalMode::Leave() {
  if (fd_ < 0) return;
  // Suspended, the terminal is the shell's already: nothing is written over it.
  if (suspended_) armed_ = false;
  if (armed_) WriteAll(fd_, RestoreBytes(flags_), MonotonicNow() + 1'000'000'000);
  if (raw_) {
    // What was typed during the run (a last release's sequence) belongs to it and is read
    // away; what is typed from now on, while the last bytes drain, is the shell's.
    char discard[256];
    while (read(fd_, discard, sizeof discard) > 0) {
    }
    tcsetattr(fd_, TCSADRAIN, &saved_);
  }
  g_restore_length = 0;
  g_raw = 0;
  g_fd = -1;
  RemoveFatalHandlers();
  RemoveStopHandler();
  fd_ = -1;
  armed_ = false;
  raw_ = false;
}

}  // namespace host
