// SPTEXT, the text search of the look-up window (F7): a form of the
// searchable fields of the master file (names, addresses, phone numbers,
// descriptions ...) takes search texts for up to 3 of them, "?" standing for
// any character, reads every live entry of the index with its master record,
// and shows the matching records in a paged list; the code of the record
// highlighted when the list closes comes back. Field tables are built in for
// customers ("AR"), vendors ("AP"), G/L accounts ("GL") and products ("IN").
//
// The search values of each kind are kept for the rest of the program run.
// The last complete search of a user and its matches are kept in the work
// file TEXT<kind><nn>.NEW of the data directory (nn from the user's code),
// so that the same search again shows its matches without reading the files.
// A work file names its owner: a user whose code gives the nn of another
// user's file takes the next free nn, so two users never see or change each
// other's search. The file is read and written whole, each under a short
// lock, which another user's claim is waited out for as the frame waits for a
// locked file. A scan stopped with Esc is shown but not remembered.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/entry/field_io.h"

namespace dos {
class FileTable;
}

namespace orv {

inline constexpr const char* kTextSearchHint = "Select maximum of 3 search fields. Use '?' as wild card.";
inline constexpr const char* kTextSearchConfirm = "Are the above correct?";
inline constexpr const char* kTextSearchTooMany = "You may select maximum 3 search fields.";
inline constexpr const char* kTextSearchTooWide = "The fields are too wide for the screen.";
inline constexpr const char* kTextSearchReading = "Reading record [            ] [      ]";
// The file number the text search uses for its work file.
inline constexpr int kTextSearchFile = 1;

// One searchable field of a master record.
struct SearchField {
  std::string_view label;
  int width;       // what is compared and listed
  int start;       // first byte in the master record
  int stored_len;  // bytes it takes in the record
  std::string_view heading;
  bool integer;  // a 16-bit integer shown with leading zeros
};

// The field table of a kind (its first two characters); empty for a kind
// without one.
std::span<const SearchField> search_fields(std::string_view kind);

// Whether a field's text (padded to its width) matches a search value by the
// value's wild cards: no "?" anywhere in the field; only "?" always; k
// leading "?" the rest after position k; k trailing "?" the rest with k
// characters of the field after it; "?" elsewhere any one character there.
bool search_value_matches(std::string_view value, std::string_view field_text, int width);

// The work file's name for a kind and user: "TEXT", the kind's first two
// characters and the last two digits of the sum of the character codes of
// the first 8 characters of the user's code (as many as it has).
std::string text_search_file_name(std::string_view kind, std::string_view user_code, int offset = 0);

// Forgets the search values kept in this run (for tests).
void forget_search_values();

// SPTEXT(KIND, DIVISION_MASK, SPARE_TEXT, COUNT_A, FILE_NO, KEY_LEN, DATA_LEN,
// COUNT_B, MASTER_FILE_NO, RESULT): FILE_NO the open index (negative for two
// runs), restored; RESULT the code (KEY_LEN characters) highlighted when the
// list closed, "" when nothing matched or the kind has no field table (with
// a beep). File 1 is the routine's own.
void SPTEXT(FieldIo& io, dos::FileTable& files, const std::string& KIND, const std::string& DIVISION_MASK,
            const std::string& SPARE_TEXT, int16_t COUNT_A, int16_t& FILE_NO, int16_t KEY_LEN, int16_t DATA_LEN,
            int16_t COUNT_B, int16_t MASTER_FILE_NO, std::string& RESULT);

}  // namespace orv
