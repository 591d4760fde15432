// The picture for terminals that show more than coloured cells: real pixels through the kitty
// graphics protocol or sixel (our own encoders). libchafa's block symbols are here for the
// benchmarks beside our own palette half blocks (half_block_encoder.h), which the terminal
// draws: at 160 x 50 libchafa costs more than a core for full rate.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/picture_fit.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace host {

// One image of `width` x `height` 0xRRGGBB words (the top byte is ignored) shown over
// `columns` x `rows` cells at the cursor, as image `id`. RGB, compressed with zlib, in base64
// chunks. Sent under the id of the image shown, it would replace that one, which would then be
// gone while the new one uploads: a run shows each frame as a new image over the last and
// then deletes that one (KittyDeleteImage), so the terminal keeps two at most.
void EncodeKittyImage(const std::uint32_t* pixels, int width, int height, int columns, int rows,
                      int id, std::string& out);
// Deletes image `id` and frees its data.
void KittyDeleteImage(int id, std::string& out);

// The same image as a sixel string, at the cursor. A frame has at most 256 colours, so each
// colour gets a register of its own and is shown as exactly as sixel's registers can hold it
// (whole per cents). More colours than registers share the nearest of the first 256.
void EncodeSixelImage(const std::uint32_t* pixels, int width, int height, std::string& out);

// A picture of 320 x 200 0xRRGGBB words as libchafa's block symbols in the terminal's palette.
class ChafaEncoder {
 public:
  enum class Kind { kSymbols256, kSymbols16 };
  explicit ChafaEncoder(Kind kind);
  ~ChafaEncoder();
  ChafaEncoder(const ChafaEncoder&) = delete;
  ChafaEncoder& operator=(const ChafaEncoder&) = delete;

  // The symbols cover the place's cells, each row after a move to its first cell; the cells'
  // size in pixels (0 when not known) shapes the symbols chosen.
  void Encode(const std::uint32_t* pixels, int width, int height, const TerminalPlace& place,
              int cell_width, int cell_height, std::string& out);

 private:
  Kind kind_;
  ChafaTermInfo* term_info_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  int canvas_columns_ = 0;
  int canvas_rows_ = 0;
  int canvas_cell_width_ = 0;
  int canvas_cell_height_ = 0;
  std::string rgb_;
};

}  // namespace host
