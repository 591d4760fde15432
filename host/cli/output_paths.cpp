// The outputs of a run, checked against each other and against what is there before anything
// is written: a file written whole is renamed into place, so at a path that another output
// takes, or that is no plain file (a device, a link to one), it would destroy what was there;
// and a run that --check-options lets through must start.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/cli/option_groups.h"
#include "host/outputs/output_lock.h"
#include "host/run/option_values.h"

namespace host {

namespace {

struct Output {
  const char* option;
  std::filesystem::path path;  // absolute, with "." and ".." taken out
  bool directory;
  std::filesystem::path given;  // as the command line says it, for the messages
};

std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code error;
  // Made absolute first: of a relative name none of which is there yet, weakly_canonical
  // gives the name back as it was.
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  absolute = std::filesystem::weakly_canonical(absolute, error);
  if (error) absolute = std::filesystem::absolute(path, error).lexically_normal();
  // "frames/" is the directory "frames".
  if (!absolute.has_filename() && absolute.has_parent_path()) absolute = absolute.parent_path();
  return absolute;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto [dir_end, path_at] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return dir_end == dir.end() && path_at != path.end();
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The place the run will write `output` in, as it will meet it: the directory itself, or the
// one the file goes into; the part of it that is missing the run makes, in the nearest part
// that is there. An error message, empty when the run can write there.
std::string JudgePlace(const Output& output) {
  const std::string head = std::string(output.option) + ": ";
  std::filesystem::path at = output.directory ? output.path : output.path.parent_path();
  struct stat found {};
  while (::stat(at.c_str(), &found) != 0) {
    if (errno != ENOENT || at == at.parent_path()) {
      return head + "cannot write " + ShownPath(output.given) + ": " + std::strerror(errno);
    }
    at = at.parent_path();
  }
  if (!S_ISDIR(found.st_mode)) {
    if (output.directory && at == output.path) {
      return head + ShownPath(output.given) + " exists and is not a directory";
    }
    return head + "cannot write " + ShownPath(output.given) + ": " + std::strerror(ENOTDIR);
  }
  if (::access(at.c_str(), W_OK | X_OK) != 0) {
    return head + "cannot write " + ShownPath(output.given) + ": " + ShownPath(at) + ": " +
           std::strerror(errno);
  }
  return {};
}

// An output that is the key file, or a directory that holds it (the run would clear it as a
// frame of an earlier run), compared by identity: a link, another spelling or a bind mount
// of the same file is the same file.
std::string OverInput(const Output& output, const std::filesystem::path& input) {
  const std::string refusal = std::string(output.option) + ": " + ShownPath(output.given);
  std::error_code error;
  const std::filesystem::path input_path = std::filesystem::canonical(input, error);
  if (error) return {};
  if (output.directory) {
    for (std::filesystem::path dir = input_path.parent_path();; dir = dir.parent_path()) {
      if (SameFile(dir, output.path)) {
        return refusal + " holds the --keys file " + ShownPath(input) +
               ", which the run reads; write the output elsewhere";
      }
      if (dir == dir.parent_path()) break;
    }
    return {};
  }
  std::filesystem::path partial = output.path, lock = LockFileFor(output.path);
  partial += ".partial";
  const std::filesystem::path video_partial =
      output.path.parent_path() /
      (output.path.stem().string() + ".partial" + output.path.extension().string());
  for (const std::filesystem::path& written : {output.path, partial, video_partial, lock}) {
    if (SameFile(written, input_path)) {
      return refusal + " is the --keys file " + ShownPath(input) +
             ", which the run reads; write the output elsewhere";
    }
  }
  return {};
}

}  // namespace

std::string CheckOutputPaths(const HostOptions& options, bool screenshots_given) {
  std::vector<Output> outputs;
  const auto add = [&](const char* option, const auto& path, bool directory) {
    if (path) outputs.push_back({option, Absolute(*path), directory, *path});
  };
  add("--record-keys", options.record_keys_path, false);
  add("--video", options.video_path, false);
  add("--events", options.events_path, false);
  add("--dump", options.dump_dir, true);
  add("--png", options.png_dir, true);
  // Screenshots only add files of their own names to their directory (by default this one):
  // only that directory itself is another output's place.
  const std::filesystem::path screenshots = Absolute(options.window.screenshot_dir);
  for (const Output& file : outputs) {
    if (file.directory) continue;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file.path, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      return std::string(file.option) + ": " + ShownPath(file.given) +
             " exists and is not a plain file; name a new file or a plain one";
    }
    if (file.path == screenshots) {
      return std::string(file.option) + ": " + ShownPath(file.given) +
             " is also the --screenshots directory";
    }
    for (const Output& other : outputs) {
      if (&other == &file) continue;
      if (other.path == file.path) {
        return std::string(file.option) + ": " + ShownPath(file.given) + " is also the " +
               other.option + (other.directory ? " directory" : " file");
      }
      if (!other.directory && file.path == LockFileFor(other.path)) {
        return std::string(file.option) + ": " + ShownPath(file.given) +
               " is the lock file that holds the " + other.option + " file for the run";
      }
      if (other.directory && Inside(file.path, other.path)) {
        return std::string(file.option) + ": " + ShownPath(file.given) + " lies inside the " +
               other.option + " directory, which the run writes";
      }
    }
  }
  if (options.keys_file) {
    for (const Output& output : outputs) {
      if (std::string refusal = OverInput(output, *options.keys_file); !refusal.empty()) {
        return refusal;
      }
    }
  }
  // The run itself meets the rest as it starts, and ends with 1 for a place it cannot write
  // (and 2 for an output another run holds, naming it); judged here, they are refusals.
  if (!options.check_only) return {};
  if (screenshots_given) {
    outputs.push_back({"--screenshots", screenshots, true, options.window.screenshot_dir});
  }
  for (const Output& output : outputs) {
    if (std::string refusal = JudgePlace(output); !refusal.empty()) return refusal;
  }
  for (const Output& output : outputs) {
    if (output.option == std::string_view("--screenshots")) continue;
    if (std::string held = OutputHeldNow(output.given, output.directory, output.option);
        !held.empty()) {
      return held;
    }
  }
  return {};
}

}  // namespace host
