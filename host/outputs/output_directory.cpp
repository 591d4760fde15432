/*
 * Prepares the directories a run writes into and clears numbered frame files out of them, picking
 * those by name alone. Failures are returned as text naming the option and the path.
 */
#include "host/outputs/output_directory.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/run/option_values.h"

namespace host {

std::string MakeOutputDirectory(const std::filesystem::path& dir, std::string_view option) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The second test catches a name already taken by something else when `ec` is clear; `ec` then
  // has no message, hence the fixed words.
  if (ec || !std::filesystem::is_directory(dir)) {
    return "cannot create " + std::string(option) + " directory " + ShownPath(dir) + ": " +
           (ec ? ec.message() : "a file of that name is in the way");
  }
  return {};
}

// With "png", "000123.png.partial" is cut to "000123.png", "000123." and "000123", which passes;
// "12345.png" fails with five digits.
bool IsFrameFileName(std::string_view name, std::string_view extension) {
  constexpr std::string_view kPartial = ".partial";
  if (name.size() > kPartial.size() && name.ends_with(kPartial)) {
    name.remove_suffix(kPartial.size());
  }
  if (name.size() < extension.size() + 1 || !name.ends_with(extension)) return false;
  name.remove_suffix(extension.size());
  if (!name.ends_with('.')) return false;
  name.remove_suffix(1);
  return name.size() >= 6 && std::all_of(name.begin(), name.end(), [](char c) {
           // The cast matters because `isdigit` is undefined for negative `char` values.
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

RemovedFrames RemoveEarlierFrames(const std::filesystem::path& dir, std::string_view option,
                                  std::string_view extension) {
  RemovedFrames removed;
  // Paths are collected first, since deleting during the iteration could affect which entries it
  // visits.
  std::vector<std::filesystem::path> earlier;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (IsFrameFileName(entry.path().filename().string(), extension) && !entry.is_directory(ec)) {
      earlier.push_back(entry.path());
    }
  }
  if (ec) {
    removed.error =
        "cannot read " + std::string(option) + " directory " + ShownPath(dir) + ": " + ec.message();
    return removed;
  }
  for (const std::filesystem::path& path : earlier) {
    std::filesystem::remove(path, ec);
    // Stops at the first failure, with `count` holding the files removed before it.
    if (ec) {
      removed.error = "cannot remove the earlier " + ShownPath(path) + " from " +
                      std::string(option) + " directory: " + ec.message();
      return removed;
    }
    ++removed.count;
  }
  return removed;
}

std::string MakeParentDirectory(const std::filesystem::path& file, std::string_view option) {
  const std::filesystem::path parent = file.parent_path();
  // A bare name such as "keys.txt" has no parent and lands in the current directory, so nothing
  // needs making.
  if (parent.empty()) return {};
  return MakeOutputDirectory(parent, option);
}

}  // namespace host
