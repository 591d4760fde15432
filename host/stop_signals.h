// The signals that end a run cleanly, whatever the run is doing when one comes: its frames, or
// the reading of a key file before the first of them.
#pragma once

namespace host {

// SIGINT, SIGTERM, SIGHUP (a closed terminal) and the other signals whose default is to end
// the process (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPWR) end a run
// cleanly at the next frame; the signal number, or 0. They interrupt a wait in the kernel
// (no SA_RESTART), so that a read that blocks ends too. SIGPIPE is ignored, so that a reader
// that went away (a closed stderr, an encoder that died) shows as a write error and the
// outputs are still finished. SIGXFSZ is ignored too, and so by ffmpeg after it, which
// inherits it: a file that reaches the size limit (ulimit -f) fails its write with EFBIG, and
// that is a full disk, with whole rows and files and one line.
void InstallStopSignalHandlers();
int PendingStopSignal();

// Waits until `fd` has bytes to read, or its end, or a stop signal comes; false for the
// signal. The signal cannot slip in between its check and the wait: the stop signals are held
// back until the wait itself lets them in.
bool WaitForBytesUnlessStopped(int fd);

// SIGINT, SIGTERM, ...; "a signal" for one not among them.
const char* StopSignalName(int signal_number);

// What a run stopped by `signal_number` ends with: 128 plus its number. SIGQUIT is raised
// again with its default action first, for the core dump users expect of it, once the
// terminal and the outputs are whole.
int EndForStopSignal(int signal_number);

}  // namespace host
