// The directories that --dump and --png write into. A directory given again holds exactly the
// new run's files at the end: the frame files and index of an earlier run are ours to remove,
// and nothing else in it is ever touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// True for the names a run writes with frame files of `extension` ("vga", "png"): NNNNNN.ext,
// six digits or more, and the same name with .partial, which a killed run can leave behind.
bool IsFrameFileName(std::string_view name, std::string_view extension);

// Creates `dir` and its parents for `option`; an error message, empty on success.
std::string MakeOutputDirectory(const std::filesystem::path& dir, std::string_view option);

struct RemovedFrames {
  std::string error;        // empty on success
  std::uint64_t count = 0;  // frame files of an earlier run taken away
};

// Removes the frame files of `extension` that an earlier run left in `dir`. A dump's index is
// replaced before this, so that it never lists a file that is gone.
RemovedFrames RemoveEarlierFrames(const std::filesystem::path& dir, std::string_view option,
                                  std::string_view extension);

// Creates the directory that will hold `file`, for `option`; an error message, empty on success.
std::string MakeParentDirectory(const std::filesystem::path& file, std::string_view option);

}  // namespace host
