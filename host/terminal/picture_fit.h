// Where the 4:3 picture goes in a terminal of a given size. The picture is laid out on a grid of
// units, so many to a cell (1 x 2 for half blocks, the cell's pixels for the pixel protocols),
// and scaled to the largest 4:3 shape those units can hold, centred, with a row left under it
// for the status line when the terminal is tall enough.
#pragma once

namespace host {

// What a terminal or the kernel says of sizes is input from outside: a size beyond these is
// not believed (a cell's pixels: taken as not said; cells: cut to this many), so that no
// arithmetic overflows and no picture is allocated past reason.
inline constexpr int kMaxCellPixels = 256;
inline constexpr int kMaxTerminalCells = 2000;
// A pixel picture larger than this either way is drawn as half blocks instead.
inline constexpr int kMaxPicturePixels = 8192;

struct TerminalGeometry {
  int columns = 80;
  int rows = 24;
  // A cell's size in the terminal's pixels; 0 when the terminal does not say.
  int cell_width = 0;
  int cell_height = 0;
};

struct TerminalPlace {
  int column = 0;  // the picture's top-left cell, counted from 0
  int row = 0;
  int columns = 0;  // the cells the picture covers
  int rows = 0;
  int width = 0;  // the picture in units: what the frame is scaled to
  int height = 0;
  int status_row = -1;  // the status line's row, or -1 when there is no room for one
  friend bool operator==(const TerminalPlace&, const TerminalPlace&) = default;
};

// `unit_width` x `unit_height` units to a cell. With `whole_cells` the picture covers whole
// cells (a pixel picture must: its size is given in cells); otherwise its last row of cells may
// be partly covered. A cell of unknown size is taken as twice as tall as wide.
TerminalPlace FitInTerminal(const TerminalGeometry& terminal, int unit_width, int unit_height,
                            bool whole_cells);

// A pixel picture as placed by FitInTerminal, made to fit within `max_width` x `max_height`
// pixels (the largest graphic the terminal draws) and to a height of whole bands of
// `band_height` pixel rows (sixel draws in bands of six: a picture that ends inside one would
// reach into the next cell row), centred again. The picture never reaches the terminal's last
// row, where drawing it would scroll the screen.
TerminalPlace LimitPicture(const TerminalPlace& place, const TerminalGeometry& terminal,
                           int max_width, int max_height, int band_height);

}  // namespace host
