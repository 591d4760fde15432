/*
 * Works out where a 4:3 picture goes in a terminal: its size in drawing units, the cells it
 * covers, its centred position and the row for a status line. FitInTerminal finds the largest fit;
 * LimitPicture takes such a place and shrinks it to pixel limits, then centres it again.
 */
#include "host/terminal/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Below this many rows the picture keeps every row; the status line is left out.
constexpr int kRowsForStatus = 4;

}  // namespace

// A unit is the smallest dot drawn, unit_width x unit_height of them to a cell. With 80 x 24 cells
// of unknown size and 1 x 2 units, 23 rows give 46 units down; the full width would need 60, so
// the picture is 61 x 46, at column 9.
TerminalPlace FitInTerminal(const TerminalGeometry& terminal, int unit_width, int unit_height,
                            bool whole_cells) {
  TerminalPlace place;
  if (terminal.columns < 1 || terminal.rows < 1 || unit_width < 1 || unit_height < 1) return place;
  const bool status = terminal.rows >= kRowsForStatus;
  const int rows = status ? terminal.rows - 1 : terminal.rows;
  const bool sized = terminal.cell_width > 0 && terminal.cell_height > 0;
  // Without a reported cell size, a cell is taken to be twice as tall as wide.
  const double cell_width = sized ? terminal.cell_width : 1.0;
  const double cell_height = sized ? terminal.cell_height : 2.0;
  // A unit's width over its height, as the eye sees it.
  const double unit_aspect = (cell_width / unit_width) / (cell_height / unit_height);
  const int units_across = terminal.columns * unit_width;
  const int units_down = rows * unit_height;
  int width = units_across;
  int height = static_cast<int>(std::lround(units_across * unit_aspect * 3.0 / 4.0));
  if (height > units_down) {
    height = units_down;
    width = static_cast<int>(std::lround(units_down * 4.0 / (3.0 * unit_aspect)));
  }
  width = std::clamp(width, 1, units_across);
  height = std::clamp(height, 1, units_down);
  // Rounded up, so that a partly filled cell at the edge counts as covered.
  place.columns = (width + unit_width - 1) / unit_width;
  place.rows = (height + unit_height - 1) / unit_height;
  if (whole_cells) {
    // Rounded to the nearest cell, then the size is set from the cells: 613 units at 10 a cell
    // become 61 cells and 610 units.
    place.columns = std::max(
        1, std::min(terminal.columns, static_cast<int>(std::lround(double(width) / unit_width))));
    place.rows =
        std::max(1, std::min(rows, static_cast<int>(std::lround(double(height) / unit_height))));
    width = place.columns * unit_width;
    height = place.rows * unit_height;
  }
  place.width = width;
  place.height = height;
  place.column = (terminal.columns - place.columns) / 2;
  place.row = (rows - place.rows) / 2;
  if (status) place.status_row = place.row + place.rows;
  return place;
}

// Divides the place's width and height by the cell's pixels, so its units must be pixels.
TerminalPlace LimitPicture(const TerminalPlace& place, const TerminalGeometry& terminal,
                           int max_width, int max_height, int band_height) {
  if (place.width < 1 || place.height < 1 || terminal.cell_width < 1 || terminal.cell_height < 1) {
    return place;
  }
  // Rows above the last one, and above the status line's when there is one.
  const int rows_free = std::max(1, terminal.rows - 1 - (place.status_row >= 0 ? 1 : 0));
  // Starting from 1.0 means the picture is never enlarged.
  const double scale =
      std::min({1.0, double(max_width) / place.width, double(max_height) / place.height,
                double(rows_free * terminal.cell_height) / place.height});
  int width = std::max(1, static_cast<int>(std::floor(place.width * scale)));
  int height = std::max(1, static_cast<int>(std::floor(place.height * scale)));
  if (scale < 1.0) {
    // The 4:3 shape kept: the side that was not the limit follows the other.
    width =
        std::min(width, static_cast<int>(std::lround(height * double(place.width) / place.height)));
  }
  // Cuts the height to whole bands, unless it is less than one. With bands of 6, 305 x 230 becomes
  // 228 high, and a 610 x 460 original makes that 302 wide.
  if (band_height > 1 && height >= band_height && height % band_height != 0) {
    height -= height % band_height;
    width =
        std::min(width, static_cast<int>(std::lround(height * double(place.width) / place.height)));
  }
  TerminalPlace limited = place;
  limited.width = width;
  limited.height = height;
  limited.columns = (width + terminal.cell_width - 1) / terminal.cell_width;
  limited.rows = (height + terminal.cell_height - 1) / terminal.cell_height;
  const int rows = place.status_row >= 0 ? terminal.rows - 1 : terminal.rows;
  limited.column = (terminal.columns - limited.columns) / 2;
  limited.row = std::max(0, (rows - limited.rows) / 2);
  // The status line moves up with the shrunken picture to stay right below it.
  if (place.status_row >= 0) limited.status_row = limited.row + limited.rows;
  return limited;
}

}  // namespace host
