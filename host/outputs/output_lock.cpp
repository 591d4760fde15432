#include "host/outputs/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "host/outputs/output_directory.h"
#include "host/run/option_values.h"

namespace host {

namespace {

// The process that holds a flock on the file `held` (dev and inode), as the kernel lists it in
// /proc/locks: "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE 0 EOF", the numbers of the device
// in hexadecimal. 0 when it is not listed (a process of another PID namespace).
long HolderPid(const struct stat& held) {
  std::ifstream locks("/proc/locks");
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(held.st_dev), minor(held.st_dev),
                static_cast<unsigned long long>(held.st_ino));
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, mode, pid, file;
    words >> number >> kind;
    // "->" marks a process waiting for the lock, not one holding it.
    if (kind != "FLOCK") continue;
    words >> advisory >> mode >> pid >> file;
    if (file == wanted) return std::strtol(pid.c_str(), nullptr, 10);
  }
  return 0;
}

// "cheerfire (pid 1234)", or "another run" when the holder cannot be seen from here.
std::string RunNamed(long pid) {
  if (pid <= 0) return "another run";
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name.empty()) return "another run (pid " + std::to_string(pid) + ")";
  bool cut = false;
  return Escaped(name, 40, cut) + " (pid " + std::to_string(pid) + ")";
}

std::string HeldBy(std::string_view option, const std::filesystem::path& path, bool directory,
                   const struct stat& held) {
  return std::string(option) + ": " + ShownPath(path) + " is being written by " +
         RunNamed(HolderPid(held)) + "; one run at a time writes " +
         (directory ? "a directory" : "a file");
}

std::string CannotLock(std::string_view option, const std::filesystem::path& path, int error) {
  return std::string(option) + ": cannot hold " + ShownPath(path) + " for this run: " +
         std::strerror(error);
}

}  // namespace

std::filesystem::path LockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  lock += ".lock";
  return lock;
}

OutputLocks::~OutputLocks() {
  // The lock file goes while it is still held: a run that opened it just before finds, once it
  // holds it, that it is no longer the file of that name, and starts again.
  for (const Held& held : held_) {
    if (!held.lock_file.empty()) ::unlink(held.lock_file.c_str());
    ::close(held.fd);
  }
}

OutputLockResult OutputLocks::HoldDirectory(const std::filesystem::path& dir,
                                            std::string_view option) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {CannotLock(option, dir, errno), 1};
  // --dump and --png may share a directory: it is held once.
  struct stat opened {};
  if (::fstat(fd, &opened) == 0) {
    for (const Held& held : held_) {
      struct stat other {};
      if (held.lock_file.empty() && ::fstat(held.fd, &other) == 0 &&
          other.st_dev == opened.st_dev && other.st_ino == opened.st_ino) {
        ::close(fd);
        return {};
      }
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    struct stat held {};
    ::fstat(fd, &held);
    ::close(fd);
    if (error == EWOULDBLOCK) return {HeldBy(option, dir, true, held), 2};
    return {CannotLock(option, dir, error), 1};
  }
  held_.push_back({fd, {}});
  return {};
}

OutputLockResult OutputLocks::HoldFile(const std::filesystem::path& file, std::string_view option) {
  const std::filesystem::path lock = LockFileFor(file);
  // Something else by that name (a device, a FIFO) is not opened at all; a link to anything is
  // refused by the open. The file's bytes are never touched: the kernel's list of locks says
  // who holds it.
  struct stat there {};
  if (::lstat(lock.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
    return {std::string(option) + ": cannot hold " + ShownPath(file) + " for this run: " +
                ShownPath(lock) + " is in the way and is not a plain file",
            1};
  }
  // A few rounds at most: each is lost only to a run that ended in between.
  for (int round = 0; round < 16; ++round) {
    const int fd =
        ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return {CannotLock(option, file, errno), 1};
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::fstat(fd, &opened);
      ::close(fd);
      if (error == EWOULDBLOCK) return {HeldBy(option, file, false, opened), 2};
      return {CannotLock(option, file, error), 1};
    }
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::stat(lock.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      held_.push_back({fd, lock});
      return {};
    }
    ::close(fd);
  }
  return {CannotLock(option, file, EAGAIN), 1};
}

OutputLockResult HoldRunOutputs(const HostOptions& options, OutputLocks& locks) {
  const std::pair<const char*, const std::optional<std::filesystem::path>*> directories[] = {
      {"--dump", &options.dump_dir}, {"--png", &options.png_dir}};
  for (const auto& [option, dir] : directories) {
    if (!*dir) continue;
    if (std::string error = MakeOutputDirectory(**dir, option); !error.empty()) return {error, 1};
    if (OutputLockResult held = locks.HoldDirectory(**dir, option); !held.error.empty()) {
      return held;
    }
  }
  const std::pair<const char*, const std::optional<std::filesystem::path>*> files[] = {
      {"--events", &options.events_path},
      {"--video", &options.video_path},
      {"--record-keys", &options.record_keys_path}};
  for (const auto& [option, file] : files) {
    if (!*file) continue;
    if (std::string error = MakeParentDirectory(**file, option); !error.empty()) return {error, 1};
    if (OutputLockResult held = locks.HoldFile(**file, option); !held.error.empty()) return held;
  }
  return {};
}

std::string OutputHeldNow(const std::filesystem::path& path, bool directory,
                          std::string_view option) {
  struct stat held {};
  const std::filesystem::path lock = directory ? path : LockFileFor(path);
  if (::stat(lock.c_str(), &held) != 0) return {};
  if (HolderPid(held) == 0) return {};
  return HeldBy(option, path, directory, held);
}

}  // namespace host
