/*
 * Finds out what the terminal can do by two routes: escape sequences written to it and answered on
 * the same descriptor, and a child process that asks tmux. Both gather bytes until an end mark or
 * a deadline on the monotonic clock, then judge whatever arrived, so a silent partner costs the
 * timeout and yields a report with less in it.
 */
#include "host/terminal/terminal_query.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "host/player/live_clock.h"

namespace host {

// The queries may go out in pieces: a full descriptor leaves the write loop, and the rest is tried
// after the next wait for input.
TerminalReport AskTerminal(int fd, bool inside_tmux, Nanoseconds timeout, bool& failed) {
  const std::string queries = TerminalQueries(inside_tmux);
  std::size_t written = 0;
  std::string answers;
  const Nanoseconds give_up = MonotonicNow() + timeout;
  for (;;) {
    while (written < queries.size()) {
      const ssize_t n = write(fd, queries.data() + written, queries.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      failed = true;
      return ReadTerminalReport(answers);
    }
    const Nanoseconds left = give_up - MonotonicNow();
    if (left <= 0) break;
    // The division rounds down, so one is added: with 0.4 ms left poll waits 1 ms instead of
    // returning at once.
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left / 1'000'000) + 1) > 0) {
      char buffer[512];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) answers.append(buffer, static_cast<std::size_t>(got));
      // An answer can be split between two reads, so everything gathered so far is parsed again
      // from its start.
      if (ReadTerminalReport(answers).complete) break;
    }
  }
  return ReadTerminalReport(answers);
}

// A failure to make the pipe or start tmux still reports being inside tmux, without 24-bit colour.
TmuxOuter AskTmux(Nanoseconds timeout) {
  TmuxOuter outer{true, false};
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child, apart from the copy that dup2 puts on its
  // standard output.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return outer;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The features of the client's terminal: RGB where tmux has 24-bit colour for it (from its
  // terminfo's Tc or RGB, terminal-features, or COLORTERM in the client's environment).
  char program[] = "tmux";
  char command[] = "display-message";
  char print[] = "-p";
  char format[] = "#{client_termfeatures}";
  char* argv[] = {program, command, print, format, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "tmux", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, the read below would not see end of file when tmux
  // exits.
  close(pipe_fds[1]);
  std::string answer;
  bool ended = false;
  if (spawned == 0) {
    const Nanoseconds give_up = MonotonicNow() + timeout;
    for (;;) {
      const Nanoseconds left = give_up - MonotonicNow();
      if (left <= 0) break;
      pollfd in{pipe_fds[0], POLLIN, 0};
      if (poll(&in, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) break;
      char buffer[256];
      const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
      if (got <= 0) {
        ended = got == 0;
        break;
      }
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    // Our own child, ended by its id if it has not answered by now.
    if (ended) {
      waitpid(child, nullptr, 0);
    } else if (waitpid(child, nullptr, WNOHANG) == 0) {
      // Zero from WNOHANG means the child still runs; it is killed and then waited for, so no
      // zombie stays.
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  close(pipe_fds[0]);
  std::size_t at = 0;
  while (at <= answer.size()) {
    std::size_t end = answer.find_first_of(",\n", at);
    if (end == std::string::npos) end = answer.size();
    // Whole entries are compared: "256,RGB,title" matches at its second entry, while a longer name
    // containing RGB does not.
    if (std::string_view(answer).substr(at, end - at) == "RGB") outer.rgb = true;
    at = end + 1;
  }
  return outer;
}

}  // namespace host
