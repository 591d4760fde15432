// The picture for terminals that show more than coloured cells: real pixels through the kitty
// graphics protocol (our own encoder) or sixel (libchafa's), and libchafa's symbols for
// terminals of 256 colours or fewer.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/picture_fit.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace host {

// One image of `width` x `height` 0xRRGGBB words (the top byte is ignored) shown over
// `columns` x `rows` cells at the cursor, as image 1: each frame replaces the one before, so the
// terminal keeps one image however long the run. RGB, compressed with zlib, in base64 chunks.
void EncodeKittyImage(const std::uint32_t* pixels, int width, int height, int columns, int rows,
                      std::string& out);

// The same image as a sixel string (for the cursor's place), or as symbols.
class ChafaEncoder {
 public:
  enum class Kind { kSixel, kSymbols256, kSymbols16 };
  explicit ChafaEncoder(Kind kind);
  ~ChafaEncoder();
  ChafaEncoder(const ChafaEncoder&) = delete;
  ChafaEncoder& operator=(const ChafaEncoder&) = delete;

  // For sixel, `width` x `height` is the picture's size in pixels, `place.columns` x
  // `place.rows` cells of `cell_width` x `cell_height`; it goes at the cursor. Symbols cover the
  // place's cells, each row after a move to its first cell.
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
