// The window's surface path: each frame scaled by us, nearest-neighbour and with the CRT look
// if asked, into the window's own pixels, the state line blended into the rows under it, and
// shown 1:1. Where the display's OpenGL draws on the CPU this costs a few per cent of a core,
// where presenting a scaled texture keeps the driver's threads busy for most of one. It cannot
// wait for the display's refresh: frames are shown at their deadlines.
#pragma once

#include <cstdint>
#include <string>

#include "host/picture/frame_converter.h"
#include "host/run/host_options.h"
#include "host/window/state_line_band.h"
#include "host/window/window_picture.h"

struct SDL_Surface;
struct SDL_Window;

namespace host {

class ScaledSurface final : public WindowPicture {
 public:
  // Draws in `window`, which must outlive it, with the picture options of `options`.
  ScaledSurface(SDL_Window* window, const WindowOptions& options);
  ~ScaledSurface() override;

  std::string Open() override;
  std::string name() const override { return "window surface"; }
  void Upload(const platform::Frame& frame, const std::string& state_line) override;
  void Draw(const platform::Frame& frame, const std::string& state_line) override;
  void Present() override;

 private:
  void ScaleIntoSurface(const platform::Frame& frame, const std::string& state_line);

  SDL_Window* window_;
  bool aspect_correct_;
  bool integer_scaling_;
  bool crt_;
  SDL_Surface* scaled_surface_ = nullptr;  // the surface the current frame was scaled into
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  // Where the window's surface is not 32-bit xRGB or xBGR: our pixels, converted by SDL's blit.
  SDL_Surface* staging_ = nullptr;
  std::string surface_line_;  // the state line the surface shows
  std::uint64_t inspector_drawn_ = 0;  // the inspector's version the surface shows
  FrameConverter converter_;
  PixelOrder converter_order_ = PixelOrder::kArgbWords;
  StateLineBand band_;
};

}  // namespace host
