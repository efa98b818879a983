// SPOPTWIN, the boxed pick list: a framed window with a shadow, a title and
// its items, in which the user moves a highlight and picks an item by Enter
// or its hot key. The caller's STYLE chooses the form:
//   "" or a number n above 0   numbered list, labels 1-9 and 0 for item 10,
//                              at most 10 items; n draws a separator line
//                              above item n
//   any other text             lettered list, labels A-Z; in it
//     beginning "+/-"          Left and Right step the highlight, and the
//                              navigation keys end the window
//     fourth character ")"     no labels; an item's hot key is its first
//                              character
// A list is a toggle list when an item of more than 2 characters ends in "["
// mark "]" (mark " " off, "*" on): the space bar or Enter flips the mark of
// the lit item, and Enter, Esc or F10 on the last item ends the list. In a
// lettered toggle list a non-blank STYLE draws a separator line above the
// item whose number is the alphabet position of its first letter and shows
// the toggle hint on row 25.
//
// The window places itself on the screen when ROW or COL do not fit, saves
// what it covers and puts it back cell for cell when it closes;
// COLOUR_BACKGROUND is 8 while it is open and its old value afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/entry/field_io.h"

namespace orv {

// ROW, COL: top-left corner, written back as corrected. COUNT: the items,
// written back cut to 10 in a numbered list. OPTIONS: items 1..COUNT (index
// 0 unused; a list shorter than COUNT + 1 counts only the items it holds);
// toggle marks are flipped in place. STYLE: in the style text, out "" for
// Enter or a hot key, else the key string that ended the window (KEY_F10 for
// Esc). CHOICE: in the item lit first (below 1 taken as 1), out the item
// chosen, 0 when the user left without choosing.
void SPOPTWIN(FieldIo& io, int16_t& ROW, int16_t& COL, const std::string& TITLE, int16_t& COUNT,
              std::vector<std::string>& OPTIONS, std::string& STYLE, int16_t& CHOICE);

}  // namespace orv
