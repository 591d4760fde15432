// A frame with the CRT look as the desktop's window draws it (--crt): a raw frame dump scaled
// into a picture WIDTH x HEIGHT with its scanline gaps, by the converter the window's picture
// goes through, written as RGBA bytes, for the web test to hold the page's canvas against.
//
//   web_crt_frame FRAME.vga WIDTH HEIGHT OUT.rgba
//
// Exit code 0 when written, 2 when a file cannot be read or written or a size is not one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "host/outputs/frame_outputs.h"
#include "host/picture/frame_converter.h"
#include "platform/frame.h"
#include "platform/video.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FRAME.vga WIDTH HEIGHT OUT.rgba\n", argv[0]);
    return 2;
  }
  const long width = std::strtol(argv[2], nullptr, 10);
  const long height = std::strtol(argv[3], nullptr, 10);
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "%s: %s x %s is not a picture size\n", argv[0], argv[2], argv[3]);
    return 2;
  }
  std::vector<char> dump(host::kRawDumpBytes);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in.read(dump.data(), static_cast<std::streamsize>(dump.size()))) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 2;
  }
  platform::VideoBytes video{};
  platform::Palette palette{};
  for (std::size_t i = 0; i < video.size(); ++i) video[i] = static_cast<std::uint8_t>(dump[i]);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto at = [&](std::size_t k) {
      return static_cast<std::uint8_t>(dump[video.size() + 3 * i + k]);
    };
    palette[i] = {at(0), at(1), at(2)};
  }
  const platform::Frame frame{0,       0, platform::VideoMode::kGraphics320x200, video,
                              palette, 1, true,                                  nullptr};
  const auto w = static_cast<int>(width);
  const auto h = static_cast<int>(height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  host::FrameConverter converter(host::PixelOrder::kRgbaBytes);
  converter.ConvertScaled(frame, pixels.data(), static_cast<std::size_t>(w), w, h, {0, 0, w, h},
                          true);
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(pixels.data()),
            static_cast<std::streamsize>(pixels.size() * sizeof(std::uint32_t)));
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
    return 2;
  }
  return 0;
}
