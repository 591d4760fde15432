// The outputs of a run, checked against each other before anything is written: a file written
// whole is renamed into place, so at a path that another output takes, or that is no plain
// file (a device, a link to one), it would destroy what was there.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/cli/option_groups.h"
#include "host/cli/option_values.h"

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
  std::filesystem::path absolute = std::filesystem::weakly_canonical(path, error);
  if (error) absolute = std::filesystem::absolute(path, error).lexically_normal();
  // "frames/" is the directory "frames".
  if (!absolute.has_filename() && absolute.has_parent_path()) absolute = absolute.parent_path();
  return absolute;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto [dir_end, path_at] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return dir_end == dir.end() && path_at != path.end();
}

}  // namespace

std::string CheckOutputPaths(const HostOptions& options) {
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
      if (other.directory && Inside(file.path, other.path)) {
        return std::string(file.option) + ": " + ShownPath(file.given) + " lies inside the " +
               other.option + " directory, which the run writes";
      }
    }
  }
  return {};
}

}  // namespace host
