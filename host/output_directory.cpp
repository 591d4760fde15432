/*
 * Creates the directories that a run writes into and clears out what an earlier run left there,
 * picked by name. PrepareOutputDirectory makes the directory, gives up at once if that fails, then
 * walks its entries and removes those that IsFrameFileName accepts, plus the index when asked.
 * Errors come back as text, empty for success, and no state is kept between calls.
 */
#include "host/output_directory.h"

#include <algorithm>
#include <cctype>

#include "host/option_values.h"

namespace host {

namespace {

std::string MakeDirectory(const std::filesystem::path& dir, std::string_view option) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A clear ec alone does not prove that a directory is there, so the result is tested too; in
  // that case the system has no message to quote and a fixed one is given.
  if (ec || !std::filesystem::is_directory(dir)) {
    return "cannot create " + std::string(option) + " directory " + ShownPath(dir) + ": " +
           (ec ? ec.message() : "a file of that name is in the way");
  }
  return {};
}

}  // namespace

bool IsFrameFileName(std::string_view name, std::string_view extension) {
  constexpr std::string_view kPartial = ".partial";
  // With extension "png", 000123.png.partial is cut to 000123.png, then to 000123, and accepted;
  // 00123.png is refused for having five digits.
  if (name.size() > kPartial.size() && name.ends_with(kPartial)) {
    name.remove_suffix(kPartial.size());
  }
  if (name.size() < extension.size() + 1 || !name.ends_with(extension)) return false;
  name.remove_suffix(extension.size());
  if (!name.ends_with('.')) return false;
  name.remove_suffix(1);
  return name.size() >= 6 && std::all_of(name.begin(), name.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

PreparedDirectory PrepareOutputDirectory(const std::filesystem::path& dir, std::string_view option,
                                         std::string_view extension, bool with_index) {
  PreparedDirectory prepared;
  prepared.error = MakeDirectory(dir, option);
  if (!prepared.error.empty()) return prepared;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const bool frame = IsFrameFileName(name, extension);
    const bool index = with_index && (name == "index.tsv" || name == "index.tsv.partial");
    // A directory is left alone even when its name looks like a frame file.
    if ((!frame && !index) || entry.is_directory(ec)) continue;
    std::filesystem::remove(entry.path(), ec);
    if (ec) {
      prepared.error = "cannot remove the earlier " + ShownPath(entry.path()) + " from " +
                       std::string(option) + " directory: " + ec.message();
      return prepared;
    }
    // The index is removed without being counted, so the total stands for frames only.
    if (frame) ++prepared.removed;
  }
  if (ec) {
    prepared.error =
        "cannot read " + std::string(option) + " directory " + ShownPath(dir) + ": " + ec.message();
  }
  return prepared;
}

std::string MakeParentDirectory(const std::filesystem::path& file, std::string_view option) {
  const std::filesystem::path parent = file.parent_path();
  if (parent.empty()) return {};
  return MakeDirectory(parent, option);
}

}  // namespace host
