// A hop between a terminal and a program, as sshd is: the program runs on a pseudo-terminal of
// the relay's own, what it writes goes on to the relay's terminal at most RATE bytes a second
// (0: as fast as it comes), and what is typed goes to the program at once. On the way it notes
// what a test wants to know of the link: the status line's virtual time as it passes against
// the time it passes, and how long after Ctrl+F9 (as xterm sends it) the paused line passes.
//
//   link_relay RATE LOG PROGRAM ARGS...
//
// LOG gets, for the first Ctrl+F9 answered, "answer_ms N" (from the key to the paused line
// passing) and "lag_ms N": how far the picture passing when the key came lagged behind the run,
// which paused at the frame it had come to (the frame the paused line names). The exit code is the program's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: link_relay RATE LOG PROGRAM ARGS...\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  std::FILE* log = std::fopen(argv[2], "w");
  if (log == nullptr) return 2;
  winsize size{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  int master = -1;
  // The program's standard error stays the relay's (the test's file), not the terminal.
  const int error_output = dup(STDERR_FILENO);
  const pid_t child = forkpty(&master, nullptr, terminal ? &saved : nullptr, &size);
  if (child < 0) return 2;
  if (child == 0) {
    dup2(error_output, STDERR_FILENO);
    close(error_output);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(error_output);
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  const Clock::time_point start = Clock::now();
  double sent = 0;
  std::string window;  // the last bytes passed on, to find the status line across reads
  double last_virtual = -1;
  double key_at = -1, seen_at_key = -1;
  bool answered = false;
  for (;;) {
    std::size_t room = 65536;
    int timeout = 100;
    if (rate > 0) {
      const double allowed = rate * SecondsSince(start) - sent;
      room = allowed >= 1 ? std::min<std::size_t>(room, static_cast<std::size_t>(allowed)) : 0;
      if (room == 0) timeout = 1;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                     {master, static_cast<short>(room > 0 ? POLLIN : 0), 0}};
    if (poll(fds, 2, timeout) < 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      char typed[256];
      const ssize_t got = read(STDIN_FILENO, typed, sizeof typed);
      if (got > 0) {
        if (key_at < 0 && std::string(typed, static_cast<std::size_t>(got)).find("\x1b[20;5~") !=
                              std::string::npos) {
          key_at = SecondsSince(start);
          seen_at_key = last_virtual;
        }
        if (write(master, typed, static_cast<std::size_t>(got)) < 0) break;
      }
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[65536];
      const ssize_t got = read(master, buffer, room);
      if (got <= 0) break;  // the program has gone: EIO
      for (ssize_t at = 0; at < got;) {
        const ssize_t n = write(STDOUT_FILENO, buffer + at, static_cast<std::size_t>(got - at));
        if (n > 0) at += n;
      }
      sent += static_cast<double>(got);
      window.append(buffer, static_cast<std::size_t>(got));
      const double now = SecondsSince(start);
      // "cheerfire  12.3 s": the frame's virtual time, to a tenth of a second.
      for (std::size_t at = window.find("  "); at != std::string::npos;
           at = window.find("  ", at + 2)) {
        const std::size_t end = window.find(" s", at + 2);
        if (end == std::string::npos || end - at > 10) continue;
        const std::string number = window.substr(at + 2, end - at - 2);
        if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) {
          continue;
        }
        last_virtual = std::atof(number.c_str());
      }
      const std::size_t paused = window.find("paused at frame ");
      if (key_at >= 0 && !answered && paused != std::string::npos &&
          window.find(':', paused) != std::string::npos) {
        answered = true;
        const double frame = std::atof(window.c_str() + paused + 16);
        std::fprintf(log, "answer_ms %.0f\nlag_ms %.0f\n", (now - key_at) * 1000,
                     ((frame + 1) / 70.086 - seen_at_key) * 1000);
      }
      if (window.size() > 64) window.erase(0, window.size() - 64);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (terminal) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  std::fclose(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
