/*
 * Writes the questions and gathers the answers in one loop under one deadline, then returns
 * whatever report the bytes received allow, even after a timeout or failed write.
 */
#include "host/terminal/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/player/live_clock.h"

namespace host {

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
      // The output is full: answers are read before the rest is tried.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      failed = true;
      return ReadTerminalReport(answers);
    }
    const Nanoseconds left = give_up - MonotonicNow();
    if (left <= 0) break;
    pollfd in{fd, POLLIN, 0};
    // Rounded up, so that less than a millisecond left does not become a zero wait.
    if (poll(&in, 1, static_cast<int>(left / 1'000'000) + 1) > 0) {
      char buffer[512];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) answers.append(buffer, static_cast<std::size_t>(got));
      // Parsed again from the start, as a read can end inside an answer.
      if (ReadTerminalReport(answers).complete) break;
    }
  }
  return ReadTerminalReport(answers);
}

}  // namespace host
