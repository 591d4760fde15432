// Files written from the frames of a run: raw dumps with their index, and PNG frames.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/options.h"
#include "platform/frame.h"

namespace host {

// The size of one raw dump: all of video memory, then the DAC as red, green, blue per entry.
inline constexpr std::size_t kRawDumpBytes = 65'536 + 768;

class FrameOutputs {
 public:
  // Creates the output directories; an error message when one cannot be made.
  std::string Open(const std::optional<std::filesystem::path>& dump_dir,
                   const std::optional<std::filesystem::path>& png_dir, FrameRange range);
  // Writes the frame if it lies in the range; an error message when a file cannot be written.
  std::string Write(const platform::Frame& frame);
  // Completes the index; an error message when it cannot be written.
  std::string Close();

 private:
  std::optional<std::filesystem::path> dump_dir_;
  std::optional<std::filesystem::path> png_dir_;
  FrameRange range_;
  std::ofstream index_;
};

std::string FrameFileName(std::uint64_t frame, const char* extension);

}  // namespace host
