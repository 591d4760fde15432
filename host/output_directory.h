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

struct PreparedDirectory {
  std::string error;          // empty on success
  std::uint64_t removed = 0;  // frame files of an earlier run taken away
};

// Creates `dir` (and its parents) for `option`, and removes the frame files of `extension` and,
// for a dump, the index (`with_index`) that an earlier run left there.
PreparedDirectory PrepareOutputDirectory(const std::filesystem::path& dir, std::string_view option,
                                         std::string_view extension, bool with_index);

// Creates the directory that will hold `file`, for `option`; an error message, empty on success.
std::string MakeParentDirectory(const std::filesystem::path& file, std::string_view option);

}  // namespace host
