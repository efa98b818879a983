// The two tables of the layout editor's pages, drawn by the library
// routines SPSTHEAD (heading fields with their line, column and print
// length) and SPSTDET (detail or payment fields with their column and print
// length). They only draw: the editor types the values into the rows they
// leave. Texts follow COUNTRY_CODE "U", "C" and "B"; any other code gets the
// "U" texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/entry/field_io.h"

namespace orv::forms {

// The screen rows of the tables as FARN draws them: the heading table's
// field i on row kHeadingFirstRow - 1 + i, the detail table's on row
// kDetailFirstRow - 1 + i.
inline constexpr int kHeadingFirstRow = 7;
inline constexpr int kDetailFirstRow = 6;

// The form name of FORM_TYPE: 1 "Invoice", 4 "Receipt", ... "Statement".
std::string form_type_name(int16_t FORM_TYPE, const std::string& COUNTRY_CODE);

// SPSTHEAD(TITLE, COUNT, NAMES, LINES, COLUMNS, WIDTHS, FORM_TYPE): from the
// cursor row of a cleared screen, two empty lines, the form name and TITLE
// centred on the third in colour 15, then the framed table of COUNT rows
// (name at column 5, line at 36, column at 52, print length at 68). The
// arrays hold elements 1..COUNT (element 0 unused).
void SPSTHEAD(FieldIo& io, const std::string& TITLE, int16_t COUNT, std::span<const std::string> NAMES,
              std::span<const int16_t> LINES, std::span<const int16_t> COLUMNS, std::span<const int16_t> WIDTHS,
              int16_t FORM_TYPE);

// SPSTDET(TITLE, COUNT, NAMES, COLUMNS, WIDTHS, NO_FORM_TITLE): clears the
// screen; with NO_FORM_TITLE 0 "Statement Form Initialization" on row 1;
// TITLE centred in colour 15 after one empty line; then the framed table
// (name at column 5, column at 40, print length at 60).
void SPSTDET(FieldIo& io, const std::string& TITLE, int16_t COUNT, std::span<const std::string> NAMES,
             std::span<const int16_t> COLUMNS, std::span<const int16_t> WIDTHS, int16_t NO_FORM_TITLE);

// A number of a table row: its digits left-aligned in 3 characters.
std::string table_number(int16_t value);

}  // namespace orv::forms
