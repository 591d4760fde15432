#include "blocksmoke/frame_table.h"

#include <string_view>

#include "blocksmoke/text_art.h"

namespace blocksmoke {

namespace {

constexpr std::string_view kFrameArt =
#include "blocksmoke/frame_table_art.inc"
    ;

// The art is strips of frames side by side, 16 characters and one space a frame, ten rows a
// strip, under a line "frames 5 6 15-17 ..." naming each column; "15-17" is one picture held
// for frames 15 to 17. Frames must come in order, all 200 of them.
consteval FrameTableBytes ParseFrameArt(std::string_view art) {
  FrameTableBytes table{};
  text_art::Lines lines(art);
  std::size_t next_frame = 0;
  while (true) {
    std::string_view header = lines.NextNonEmpty();
    if (header.empty()) break;
    if (!header.starts_with("frames ")) throw "frame art: a strip must start with \"frames\"";
    header.remove_prefix(7);
    std::size_t first[8]{}, last[8]{}, columns = 0;
    while (!header.empty()) {
      if (columns == 8) throw "frame art: too many frames in a strip";
      first[columns] = text_art::TakeNumber(header);
      last[columns] = first[columns];
      if (header.starts_with('-')) {
        header.remove_prefix(1);
        last[columns] = text_art::TakeNumber(header);
      }
      if (first[columns] != next_frame || last[columns] < first[columns]) {
        throw "frame art: frames out of order";
      }
      next_frame = last[columns] + 1;
      ++columns;
      if (header.starts_with(' ')) header.remove_prefix(1);
    }
    if (next_frame > kFrameCount) throw "frame art: more than 200 frames";
    for (std::size_t r = 0; r < kCellRows; ++r) {
      const std::string_view row = lines.Next();
      if (row.size() != columns * (kCellColumns + 1) - 1) throw "frame art: row of wrong width";
      for (std::size_t k = 0; k < columns; ++k) {
        for (std::size_t c = 0; c < kCellColumns; ++c) {
          const char mark = row[k * (kCellColumns + 1) + c];
          if (mark != '#' && mark != '.') throw "frame art: cells are '#' or '.'";
          for (std::size_t frame = first[k]; frame <= last[k]; ++frame) {
            table[frame * kFrameBytes + r * kCellColumns + c] = mark == '#' ? 1 : 0;
          }
        }
      }
    }
  }
  if (next_frame != kFrameCount) throw "frame art: fewer than 200 frames";
  return table;
}

}  // namespace

constexpr FrameTableBytes FrameTable = ParseFrameArt(kFrameArt);

}  // namespace blocksmoke
