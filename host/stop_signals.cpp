#include "host/stop_signals.h"

#include <poll.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void OnStopSignal(int signal_number) {
  g_stop_signal = signal_number;
}

// Every signal whose default is to end the process, but for the fatal ones a handler cannot
// go on from (SIGSEGV and the like, which the terminal's handler restores it for) and the
// profilers' SIGPROF: each ends the run at the next frame, the outputs finished and the
// terminal given back.
constexpr int kStopSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
#ifdef SIGPWR
    SIGPWR,
#endif
};

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (const int signal_number : kStopSignals) sigaction(signal_number, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int PendingStopSignal() {
  return g_stop_signal;
}

bool WaitForBytesUnlessStopped(int fd) {
#ifdef __EMSCRIPTEN__
  // The page reads no files.
  (void)fd;
  return PendingStopSignal() == 0;
#else
  sigset_t stop, before;
  sigemptyset(&stop);
  for (const int signal_number : kStopSignals) sigaddset(&stop, signal_number);
  sigprocmask(SIG_BLOCK, &stop, &before);
  pollfd wanted{fd, POLLIN, 0};
  // Another signal's interruption (SIGWINCH, SIGCHLD) only starts the wait again.
  while (PendingStopSignal() == 0 && ppoll(&wanted, 1, nullptr, &before) < 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return PendingStopSignal() == 0;
#endif
}

const char* StopSignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGALRM:
      return "SIGALRM";
    case SIGXCPU:
      return "SIGXCPU";
    case SIGVTALRM:
      return "SIGVTALRM";
#ifdef SIGPWR
    case SIGPWR:
      return "SIGPWR";
#endif
    default:
      return "a signal";
  }
}

int EndForStopSignal(int signal_number) {
  if (signal_number == SIGQUIT) {
    std::signal(SIGQUIT, SIG_DFL);
    std::raise(SIGQUIT);
  }
  return 128 + signal_number;
}

}  // namespace host
