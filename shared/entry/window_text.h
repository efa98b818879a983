// Small text rules shared by the library's windows, grids and lists: column
// titles spaced out and centred, and output that stays on its row.
#pragma once

#include <string>
#include <string_view>

namespace dos {
class Screen;
}

namespace orv {

// Prints text at row, column in the current colours, cut at column 80, so
// that it never moves on to another row or scrolls the screen. Nothing is
// printed for a column past 80.
void print_within_row(dos::Screen& screen, int row, int column, std::string_view text);

// The title with a blank after every character but the last ("Acct" gives
// "A c c t").
std::string letter_spaced(std::string_view title);

// The text cut to width, behind (width - length) / 2 blanks (an exact half
// to the even neighbour) and padded with blanks to width.
std::string centred_in(std::string_view text, int width);

}  // namespace orv
