#include "host/terminal/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Below this many rows the picture keeps every row; the status line is left out.
constexpr int kRowsForStatus = 4;

}  // namespace

TerminalPlace FitInTerminal(const TerminalGeometry& terminal, int unit_width, int unit_height,
                            bool whole_cells) {
  TerminalPlace place;
  if (terminal.columns < 1 || terminal.rows < 1 || unit_width < 1 || unit_height < 1) return place;
  const bool status = terminal.rows >= kRowsForStatus;
  const int rows = status ? terminal.rows - 1 : terminal.rows;
  const bool sized = terminal.cell_width > 0 && terminal.cell_height > 0;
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
  place.columns = (width + unit_width - 1) / unit_width;
  place.rows = (height + unit_height - 1) / unit_height;
  if (whole_cells) {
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

}  // namespace host
