// One run per output. Two runs writing one dump would mix their frames and indexes, and the
// second would clear the frames of the first as if they were left over; so every output is
// held for the whole run by an advisory lock (flock), which the kernel drops however the run
// ends, SIGKILL included. A directory is locked itself. A file cannot be: it is replaced by a
// rename, and a lock on the file it replaced guards nothing; so a file is held by a lock file
// beside it, NAME.lock, which the run removes when it ends (one killed leaves it unlocked, and
// the next run takes it over). Who holds a lock is read from the kernel's list (/proc/locks).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/host_options.h"

namespace host {

struct OutputLockResult {
  std::string error;  // empty when held
  // 2 when another run holds the output (a refusal, as for a bad option); 1 when the lock
  // cannot be made at all (an unwritable place).
  int exit_code = 0;
};

class OutputLocks {
 public:
  OutputLocks() = default;
  OutputLocks(const OutputLocks&) = delete;
  OutputLocks& operator=(const OutputLocks&) = delete;
  ~OutputLocks();

  // Holds the directory `dir`, which must exist, for `option` until this object is gone.
  OutputLockResult HoldDirectory(const std::filesystem::path& dir, std::string_view option);
  // Holds the file output `file`, whose directory must exist, through its lock file.
  OutputLockResult HoldFile(const std::filesystem::path& file, std::string_view option);

 private:
  struct Held {
    int fd;
    std::filesystem::path lock_file;  // empty for a directory
  };
  std::vector<Held> held_;
};

// Makes the directories of the outputs of `options` and holds every one of them: --dump, --png,
// --events, --video and --record-keys. The screenshots' directory is shared: a run only adds
// files of new names to it.
OutputLockResult HoldRunOutputs(const HostOptions& options, OutputLocks& locks);

// The name of the lock file that holds `file`.
std::filesystem::path LockFileFor(const std::filesystem::path& file);

// Without taking or making anything: the refusal a run would meet now because another run
// holds `path` (a directory, or a file through its lock file); empty when it is free.
std::string OutputHeldNow(const std::filesystem::path& path, bool directory,
                          std::string_view option);

}  // namespace host
