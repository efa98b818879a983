// "Print a form layout grid": a grid of numbered print positions that the
// user lays a pre-printed form over to read off the line and column of each
// field. Five questions (continue, columns 1-250, lines up to 150, 10, 12 or
// 17 characters per inch, and the checks), then the grid through the
// report printer's "Ready" prompt on print channel 99, each character its
// own statement so that a retry after a printer error resends only it; Esc
// while the body prints cancels it within one character.
#pragma once

#include <string>
#include <vector>

#include "printing/print_output.h"

namespace orv::forms {

// Line n (1-based) of a grid of columns x lines, without its line end:
// line 1 the column numbers' last digits (the first digit at every fifth
// column from 10), line 2 their second and line 3 their third digits at
// every fifth column, the body ":" at every fifth column, "." across every
// fifth and the last line, and each body line's number at its start.
std::string grid_line(int line, int columns, int lines);

// The whole job from its questions to the end of the print. Returns with
// nothing printed when the user does not continue. SPREADY may leave the
// program (Esc at its prompt). out.to_screen_report() afterwards tells the
// caller the grid went to the screen-report file.
void layout_grid_job(PrintOutput& out, const std::vector<std::string>& messages);

}  // namespace orv::forms
