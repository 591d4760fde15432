// Asking the terminal about itself at the start of a run: the questions of terminal_report.h
// written to it, and its answers read until the device attributes end them or the time is up.
#pragma once

#include "host/player/frame_pacer.h"
#include "host/terminal/terminal_report.h"

namespace host {

// On the terminal `fd` (non-blocking, in raw mode); `failed` is set when it cannot be written.
TerminalReport AskTerminal(int fd, bool inside_tmux, Nanoseconds timeout, bool& failed);

}  // namespace host

namespace host {

// Inside tmux: asks tmux (`tmux display-message`, an argument vector, no shell) what it knows of
// the terminal its client is in; waits at most `timeout` for the answer.
TmuxOuter AskTmux(Nanoseconds timeout);

}  // namespace host
