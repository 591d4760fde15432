// A recording as --keys @FILE reads it, through the file: its events, and its "# run:" lines,
// whose values are judged as if given on the command line. Any bytes end in options or one
// line that refuses them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/cli/option_groups.h"
#include "host/cli/options.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file of memory: the reading is the real one, through the file system, with no disk.
  const int fd = ::memfd_create("recording", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  host::RunValues run;
  host::HostOptions options;
  run.keys = "@/proc/self/fd/" + std::to_string(fd);
  std::string refusal = host::ReadRecording(run, options);
  if (refusal.empty()) refusal = host::CheckRun(run, options);
  ::close(fd);
  if (refusal.find('\n') != std::string::npos) std::abort();
  if (refusal.empty() && options.frame_limit && *options.frame_limit > host::kLastFrame + 1) {
    std::abort();
  }
  return 0;
}
