#include "host/window/scaled_surface.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "host/inspector/inspector.h"
#include "host/picture/picture_geometry.h"
#include "host/window/inspector_view.h"

namespace host {

ScaledSurface::ScaledSurface(SDL_Window* window, const WindowOptions& options)
    : window_(window),
      aspect_correct_(options.aspect_correct),
      integer_scaling_(options.integer_scaling),
      crt_(options.crt) {}

ScaledSurface::~ScaledSurface() {
  if (abandoned()) return;
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

std::string ScaledSurface::Open() {
  // Left to itself, SDL would back the window's surface with a texture of its OpenGL renderer:
  // the very cost this path is here to avoid. The X11 framebuffer is shared memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    return std::string("cannot draw in the window (") + SDL_GetError() +
           "); run with --headless to run without one";
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  return {};
}

void ScaledSurface::Upload(const platform::Frame& frame, const std::string& state_line) {
  ScaleIntoSurface(frame, state_line);
}

void ScaledSurface::Draw(const platform::Frame& frame, const std::string& state_line) {
  // A resize or a fullscreen switch gives the window a new surface, to be drawn anew.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // So does a state line put up or taken down: the rows under it are scaled anew.
  if (surface != nullptr &&
      (surface != scaled_surface_ || surface->w != scaled_width_ || surface->h != scaled_height_ ||
       surface_line_ != state_line ||
       (inspector() != nullptr && inspector()->version() != inspector_drawn_))) {
    ScaleIntoSurface(frame, state_line);
  }
}

void ScaledSurface::Present() {
  SDL_UpdateWindowSurface(window_);
}

void ScaledSurface::ScaleIntoSurface(const platform::Frame& frame, const std::string& state_line) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  scaled_surface_ = surface;
  scaled_width_ = surface->w;
  scaled_height_ = surface->h;
  const Uint32 format = surface->format->format;
  const bool words = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  const bool bytes = format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;
  SDL_Surface* target = surface;
  if (!words && !bytes) {
    if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_ != nullptr) SDL_FreeSurface(staging_);
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (staging_ == nullptr) return;
    }
    target = staging_;
  }
  const PixelOrder order = bytes ? PixelOrder::kRgbaBytes : PixelOrder::kArgbWords;
  if (order != converter_order_) {
    converter_ = FrameConverter(order);
    converter_order_ = order;
  }
  const WindowLayout layout =
      inspector() != nullptr
          ? inspector()->LayOut(target->w, target->h)
          : LayOutWindow(target->w, target->h, 0, aspect_correct_, integer_scaling_);
  const PictureRect place = layout.picture;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  // 32-bit rows are whole words, so the pitch is a multiple of 4.
  auto* pixels = static_cast<std::uint32_t*>(target->pixels);
  const std::size_t pitch = static_cast<std::size_t>(target->pitch) / sizeof(std::uint32_t);
  if (layout.picture_area_width > 0) {
    converter_.ConvertScaled(frame, pixels, pitch, layout.picture_area_width, target->h,
                             {place.x, place.y, place.width, place.height}, crt_);
  }
  if (inspector() != nullptr) {
    if (const auto mask = inspector()->tint_mask(); !mask.empty() && place.width > 0) {
      TintChanged(pixels, pitch, place, mask);
    }
    inspector()->DrawPanelInto(pixels, pitch, target->h, layout);
    inspector_drawn_ = inspector()->version();
  }
  // The band's rows only, laid over the picture just scaled; the next scale restores them.
  if (!state_line.empty() && place.width > 0) {
    band_.Prepare(state_line, place);
    band_.BlendInto(pixels, pitch, place);
  }
  surface_line_ = state_line;
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
}

}  // namespace host
