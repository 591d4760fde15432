// The browser has neither libpng nor ffmpeg, and nowhere to keep the files: the page shows a
// run, and the desktop build records it.
#include "host/outputs/png_writer.h"
#include "host/outputs/video_export.h"

namespace host {

namespace {

constexpr const char* kNotHere = "files are not written in the browser: use the desktop build";

}  // namespace

std::string WritePng(const std::filesystem::path&, std::span<const std::uint8_t>, std::uint32_t,
                     std::uint32_t) {
  return kNotHere;
}

VideoExport::~VideoExport() = default;

std::string VideoExport::Open(const std::filesystem::path&, FrameRange, VideoQuality) {
  return kNotHere;
}

std::string VideoExport::Write(const platform::Frame&) {
  return {};
}

std::string VideoExport::Close() {
  return {};
}

}  // namespace host
