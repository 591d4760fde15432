// The terminal as a run leaves it while it draws: raw input (no echo, no line editing, no
// signals from keys), the alternate screen, no cursor, no line wrap, and when asked the kitty
// keyboard protocol. What was there before comes back on every ending: Leave at the end of a
// run, and a handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) that writes
// the same bytes with write(2) and restores the terminal's settings before the signal goes on
// to the handler that was there before it.
#pragma once

#include <termios.h>

#include <string>

namespace host {

struct TerminalModeFlags {
  bool kitty_keyboard = false;  // releases reported: pushed on entry, popped on the way out
  bool kitty_graphics = false;  // the images shown are deleted on the way out
};

// The bytes that give the screen back: colours, the images, the keyboard protocol, the cursor,
// line wrap and the normal screen. They begin with CAN, which ends a sequence cut short.
std::string RestoreBytes(const TerminalModeFlags& flags);
// The bytes that set the screen up: the alternate screen, cleared, no cursor, no line wrap.
std::string EnterBytes(const TerminalModeFlags& flags);

class TerminalMode {
 public:
  TerminalMode() = default;
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;
  ~TerminalMode() { Leave(); }

  // Raw input on the terminal `fd`; an error message when it is no terminal. The fatal-signal
  // handlers restore the settings from now on.
  std::string MakeRaw(int fd);
  // From now on the restore bytes for `flags` go out on every ending; EnterBytes(flags) is for
  // the caller to write.
  void Arm(const TerminalModeFlags& flags);
  // Writes the restore bytes (waiting at most a second for the terminal to take them) and
  // puts the settings back. Does nothing the second time.
  void Leave();
  // For job control: gives the terminal back as Leave does, to be taken again by Resume (raw
  // input and the entry bytes again) when the shell continues the run.
  void Suspend();
  void Resume();
  // Once armed, SIGTSTP (Ctrl+Z, or the shell's stop) is taken: this gives the terminal back,
  // stops the process as the signal would have, and on SIGCONT takes the terminal again.
  // True when it did, and the whole picture is to be drawn again.
  bool StopIfAsked();

 private:
  int fd_ = -1;
  bool raw_ = false;
  bool armed_ = false;
  termios saved_{};
  termios raw_settings_{};
  bool suspended_ = false;
  TerminalModeFlags flags_;
};

}  // namespace host
