/*
 * Shows frames through an SDL renderer: Upload writes a frame into a small streaming texture, Draw
 * stacks the window's layers from back to front, and Present puts the result on the screen. The
 * scanline, state line and panel textures are made when first needed and then reused, each until
 * the size or version it was made for no longer matches. The inspector may be absent; where there
 * is one, its version number decides whether the frame's tint and the panel are still current.
 * Open has to succeed before any of the drawing calls, since they use the renderer and the frame
 * texture unchecked.
 */
#include "host/window/texture_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/inspector/inspector.h"
#include "host/inspector/inspector_panel.h"
#include "host/picture/scanlines.h"
#include "host/window/inspector_view.h"
#include "platform/video.h"

namespace host {

TexturePicture::TexturePicture(SDL_Window* window, const WindowOptions& options)
    : window_(window),
      vsync_(options.vsync),
      aspect_correct_(options.aspect_correct),
      integer_scaling_(options.integer_scaling),
      crt_(options.crt) {}

TexturePicture::~TexturePicture() {
  if (abandoned()) return;
  // Textures go before their renderer: SDL_DestroyRenderer frees those it still has, and
  // destroying one afterwards would use a dead pointer.
  if (panel_texture_ != nullptr) SDL_DestroyTexture(panel_texture_);
  if (state_texture_ != nullptr) SDL_DestroyTexture(state_texture_);
  if (scanline_texture_ != nullptr) SDL_DestroyTexture(scanline_texture_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

std::string TexturePicture::Open() {
  // An accelerated renderer first: on a machine without a GPU, Mesa's OpenGL path presents a
  // large frame in about half the time of SDL's software renderer, which cannot keep 70 Hz.
  const Uint32 vsync = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  // Without the accelerated flag SDL may also choose its software renderer; vsync is still asked
  // for if it was wanted.
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, vsync);
  if (renderer_ == nullptr) {
    return std::string("cannot draw in the window (") + SDL_GetError() +
           "); run with --headless to run without one";
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) name_ = info.name;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               static_cast<int>(platform::kScreenWidth),
                               static_cast<int>(platform::kScreenHeight));
  // The renderer made above is left in place on this path, and the destructor frees it.
  if (texture_ == nullptr) {
    return std::string("cannot make the window's picture (") + SDL_GetError() +
           "); run with --headless to run without one";
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Black stays the draw colour between calls, as each SDL_RenderClear here relies on it for the
  // area around the picture.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return {};
}

// The state line is drawn over the texture by Draw, so it needs nothing here.
void TexturePicture::Upload(const platform::Frame& frame, const std::string& /*state_line*/) {
  void* pixels = nullptr;
  int pitch = 0;
  // A failed lock leaves the previous frame in the texture and `uploaded_inspector_` as it was, so
  // with an inspector whose version has moved on, the next Draw tries again.
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  // ARGB8888 rows are whole 32-bit words, so the pitch is a multiple of 4.
  const std::size_t words = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
  converter_.Convert(frame, static_cast<std::uint32_t*>(pixels), words);
  if (inspector() != nullptr) {
    // The changed pixels shaded in the texture itself, which the GPU then stretches.
    if (const auto mask = inspector()->tint_mask(); !mask.empty()) {
      // Done after Convert, which would overwrite the tint, and in the texture's own 320 x 200
      // coordinates, so the window's size plays no part.
      TintChanged(static_cast<std::uint32_t*>(pixels), words, {0, 0, 320, 200}, mask);
    }
    // Recorded even when the mask is empty, so that Draw uploads again both when a tint appears
    // and when it goes away.
    uploaded_inspector_ = inspector()->version();
  }
  SDL_UnlockTexture(texture_);
}

// The texture holds the frame already; every draw stretches it anew.
void TexturePicture::Draw(const platform::Frame& frame, const std::string& state_line) {
  // The tint switched or moved on since the upload: the texture is made anew.
  if (inspector() != nullptr && inspector()->version() != uploaded_inspector_) {
    Upload(frame, state_line);
  }
  int width = 0, height = 0;
  // Asked at each draw, so a resized window needs a new layout but no new upload.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const WindowLayout layout =
      inspector() != nullptr ? inspector()->LayOut(width, height)
                             : LayOutWindow(width, height, 0, aspect_correct_, integer_scaling_);
  const PictureRect place = layout.picture;
  const SDL_Rect destination{place.x, place.y, place.width, place.height};
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
  // The scanlines multiply what is already drawn, so they come before the state line, whose text
  // would otherwise be darkened too.
  if (crt_) DrawScanlines(destination);
  if (!state_line.empty()) DrawStateLineTexture(place, state_line);
  if (layout.panel.width > 0) DrawPanelTexture(layout, height);
}

// Uses inspector() without a null check, so it may be called only for a layout that an inspector
// made.
void TexturePicture::DrawPanelTexture(const WindowLayout& layout, int height) {
  if (panel_texture_ == nullptr) {
    panel_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kPanelWidth, kPanelHeight);
    if (panel_texture_ == nullptr) return;
    SDL_SetTextureScaleMode(panel_texture_, SDL_ScaleModeNearest);
    // The highest value differs from the inspector's version in the test below, so a new texture,
    // which holds nothing yet, is filled at once.
    panel_version_ = ~std::uint64_t{0};
  }
  if (panel_version_ != inspector()->version()) {
    SDL_UpdateTexture(panel_texture_, nullptr, inspector()->PanelPixels(),
                      kPanelWidth * static_cast<int>(sizeof(std::uint32_t)));
    panel_version_ = inspector()->version();
  }
  // The panel's column: its background down to the window's foot, the panel at the top.
  const SDL_Rect column{layout.panel.x, 0, layout.panel.width, height};
  SDL_SetRenderDrawColor(renderer_, kPanelBackground >> 16 & 0xFF, kPanelBackground >> 8 & 0xFF,
                         kPanelBackground & 0xFF, 255);
  SDL_RenderFillRect(renderer_, &column);
  // Back to black, or the next Draw would clear the window to the panel's background colour.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const SDL_Rect panel{layout.panel.x, layout.panel.y, kPanelWidth * layout.panel_scale,
                       kPanelHeight * layout.panel_scale};
  SDL_RenderCopy(renderer_, panel_texture_, nullptr, &panel);
}

void TexturePicture::Present() {
  SDL_RenderPresent(renderer_);
}

void TexturePicture::DrawScanlines(const SDL_Rect& picture) {
  // Only the height matters, as the mask is one pixel wide and stretched across.
  if (picture.h != scanline_height_) {
    if (scanline_texture_ != nullptr) SDL_DestroyTexture(scanline_texture_);
    scanline_texture_ = nullptr;
    // Stored before the early returns below, so a height with no gaps, or one whose texture could
    // not be made, is not tried again at every draw.
    scanline_height_ = picture.h;
    const std::vector<std::uint8_t> gap = ScanlineGapRows(picture.h);
    if (std::find(gap.begin(), gap.end(), 1) == gap.end()) return;
    constexpr std::uint32_t kLevel = kScanlineGapLevel;
    std::vector<std::uint32_t> mask(gap.size());
    for (std::size_t y = 0; y < gap.size(); ++y) {
      // Under SDL_BLENDMODE_MOD each component becomes mask * picture / 255: white leaves 200 at
      // 200, while a gap row scales it to 200 * kLevel / 255.
      mask[y] = gap[y] != 0 ? 0xFF000000u | kLevel << 16 | kLevel << 8 | kLevel : 0xFFFFFFFFu;
    }
    scanline_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, 1, picture.h);
    // Taller than the renderer's textures can be: the picture is shown plain.
    if (scanline_texture_ == nullptr) return;
    SDL_UpdateTexture(scanline_texture_, nullptr, mask.data(), sizeof(std::uint32_t));
    SDL_SetTextureScaleMode(scanline_texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(scanline_texture_, SDL_BLENDMODE_MOD);
  }
  if (scanline_texture_ != nullptr) SDL_RenderCopy(renderer_, scanline_texture_, nullptr, &picture);
}

void TexturePicture::DrawStateLineTexture(const PictureRect& place, const std::string& state_line) {
  // The band needs at least one column, and SDL makes no texture of zero width.
  if (place.width <= 0) return;
  bool changed = band_.Prepare(state_line, place);
  // Read after Prepare, which may have just changed the scale that the band's height comes from.
  const int rows = band_.RowsOver(place);
  // The row count can change while the band does not: at scale 1 the band has 10 rows, but a
  // picture 8 high shows only 8 of them.
  if (state_texture_ == nullptr || state_texture_width_ != place.width ||
      state_texture_height_ != rows) {
    if (state_texture_ != nullptr) SDL_DestroyTexture(state_texture_);
    state_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, place.width, rows);
    state_texture_width_ = place.width;
    state_texture_height_ = rows;
    if (state_texture_ == nullptr) return;
    SDL_SetTextureScaleMode(state_texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(state_texture_, SDL_BLENDMODE_BLEND);
    // Prepare returns false for a band it already holds, yet the new texture is empty and must be
    // filled.
    changed = true;
  }
  if (state_texture_ == nullptr) return;
  if (changed) {
    // The null rectangle means the whole texture, `rows` high, so band rows below the picture's
    // foot are never read.
    SDL_UpdateTexture(state_texture_, nullptr, band_.pixels(),
                      place.width * static_cast<int>(sizeof(std::uint32_t)));
  }
  const SDL_Rect band{place.x, place.y, place.width, rows};
  SDL_RenderCopy(renderer_, state_texture_, nullptr, &band);
}

}  // namespace host
