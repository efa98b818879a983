// The layout editor of "Personalize receipt" and "Personalize invoice": four
// pages over the form's layout in memory. Pages 1 and 2 hold the line and
// column of the 28 heading fields, page 3 the detail columns with the first
// detail line, the detail lines per form and the separator, page 4 the
// payment columns, the form's length and pitch, the two messages, the four
// header lines, the signature line, copies, lines between receipts, the
// automatic printing, the French flag (Canadian installations) and the
// invoice amount (invoice, when the receipt form is set up).
//
// Every value is typed in SPINPUT with its navigation keys on: Up, Down,
// Home, End move between a page's items, PgUp leaves a page backwards, PgDn
// ends it, Esc or F10 leaves the editor at once. A page passed at its end
// asks "Are the above correct" on row 25. Nothing is written: the caller asks
// whether to save.
#pragma once

#include <string>
#include <vector>

#include "forms/form_layout.h"
#include "shared/entry/field_io.h"

namespace orv::forms {

// Runs the four pages on layout (messages are FARN's, element k = message
// k). Returns when page 1 ends with yes, or at once after Esc or F10.
void edit_layout(FieldIo& io, const std::vector<std::string>& messages, FormLayout& layout);

}  // namespace orv::forms
