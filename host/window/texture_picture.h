// The window's renderer path: each frame converted into a 320 x 200 texture of one of SDL's
// renderers (OpenGL where there is one), which stretches it across the window on the GPU;
// the CRT look is a mask texture multiplied in and the state line a texture blended over it.
// With --vsync the present waits for the display's refresh.
#pragma once

#include <cstdint>
#include <string>

#include "host/picture/frame_converter.h"
#include "host/picture/picture_geometry.h"
#include "host/run/host_options.h"
#include "host/window/inspector_view.h"
#include "host/window/state_line_band.h"
#include "host/window/window_picture.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace host {

class TexturePicture final : public WindowPicture {
 public:
  // Draws in `window`, which must outlive it, with the picture and vsync options of `options`.
  TexturePicture(SDL_Window* window, const WindowOptions& options);
  ~TexturePicture() override;

  std::string Open() override;
  std::string name() const override { return name_; }
  void Upload(const platform::Frame& frame, const std::string& state_line) override;
  void Draw(const platform::Frame& frame, const std::string& state_line) override;
  void Present() override;

 private:
  // The scanlines: a 1-pixel-wide mask as tall as the picture, stretched across it and
  // multiplied in.
  void DrawScanlines(const SDL_Rect& picture);
  // The state line: a texture of the band, blended over the picture.
  void DrawStateLineTexture(const PictureRect& place, const std::string& state_line);
  // The inspector's panel: a texture of it, scaled into its column of the window.
  void DrawPanelTexture(const WindowLayout& layout, int height);

  SDL_Window* window_;
  bool vsync_;
  bool aspect_correct_;
  bool integer_scaling_;
  bool crt_;
  std::string name_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* scanline_texture_ = nullptr;  // null while the picture is too short for gaps
  int scanline_height_ = -1;                 // the picture height the mask was made for
  SDL_Texture* state_texture_ = nullptr;
  int state_texture_width_ = 0;
  int state_texture_height_ = 0;
  SDL_Texture* panel_texture_ = nullptr;
  std::uint64_t panel_version_ = 0;       // the inspector's version the panel texture holds
  std::uint64_t uploaded_inspector_ = 0;  // and the one the picture's texture was made at
  FrameConverter converter_;
  StateLineBand band_;
};

}  // namespace host
