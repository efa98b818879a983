// The shared block: the one piece of state the seven programs share. Every
// program finds it filled at start, reads its settings, may change a few and
// hands it on with CHAIN. Members are named as the programs name them and read
// and written directly; arrays keep element 0 (unused), entries live at
// 1..count.
//
// Two forms travel: the short form (variables 1-112 with their reserved slots,
// an 860-byte slot image) held by KELD, FARN, GRAX, HULV and the libraries,
// and the long form (variables 1-150, 2,142 bytes) held by TOVY, JEBA, WINQ
// and the sale-time routines. to_bytes()/from_bytes() give the exchanged
// layout the program hand-over carries (see "Exchanged layout" below); the
// reserved slots are raw bytes carried unchanged in both directions.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

enum class BlockForm { kShort, kLong };

// The bounds of the block's tables (highest index; element 0 is kept).
inline constexpr int kMaxDivisions = 34;
inline constexpr int kMaxReps = 100;
inline constexpr int kMaxTerms = 33;
inline constexpr int kMaxTypes = 100;
inline constexpr int kMaxCards = 5;
inline constexpr int kMaxTenders = 15;

// Sizes of the slot images of the two forms.
inline constexpr int kShortFormSize = 860;
inline constexpr int kLongFormSize = 2142;

template <int kHigh>
using TextTable = std::array<std::string, kHigh + 1>;
template <int kHigh>
using IntegerTable = std::array<int16_t, kHigh + 1>;
template <int kBytes>
using Reserved = std::array<uint8_t, kBytes>;

// The variables in the order of the block. Types: string = std::string (text
// or binary image), integer = int16_t, long = int32_t, real4 = float, real8 =
// double. RESERVED_nn are slots no program of this system touches.
struct SharedBlock {
  // --- Installation (1-4)
  std::string VERSION_SUFFIX;           // 1  release suffix of program files, "0702"
  Reserved<4> RESERVED_01{};
  std::string COUNTRY_CODE;             // 2  "F", "U", "C", "B"
  std::string CLOSE_ALL_FLAG;           // 3  "N": SPCLOSE keeps files 50-98 open
  Reserved<4> RESERVED_02{};
  int16_t COLOUR_SCREEN = 0;            // 4  0 monochrome, other colour

  // --- Frame characters (5-31), one CP437 box-drawing character each
  std::string FRAME_CHAR_01;  // outer frame, top-left corner
  std::string FRAME_CHAR_02;  // outer frame, top-right corner
  std::string FRAME_CHAR_03;  // outer frame, bottom-left corner
  std::string FRAME_CHAR_04;  // outer frame, bottom-right corner
  std::string FRAME_CHAR_05;  // piece of the form-layout tables
  std::string FRAME_CHAR_06;  // right-hand tee closing a separator of the outer frame
  std::string FRAME_CHAR_07;  // piece of the form-layout tables
  std::string FRAME_CHAR_08;  // left-hand tee opening a separator of the outer frame
  std::string FRAME_CHAR_09;  // outer frame, vertical side
  std::string FRAME_CHAR_10;  // outer frame, horizontal line
  std::string FRAME_CHAR_11;  // not used by these programs
  std::string FRAME_CHAR_12;  // 12-19: frame of the pop-up look-up and printer windows
  std::string FRAME_CHAR_13;
  std::string FRAME_CHAR_14;
  std::string FRAME_CHAR_15;
  std::string FRAME_CHAR_16;
  std::string FRAME_CHAR_17;
  std::string FRAME_CHAR_18;
  std::string FRAME_CHAR_19;
  std::string FRAME_CHAR_20;  // inner vertical line
  std::string FRAME_CHAR_21;  // inner horizontal line
  std::string FRAME_CHAR_22;  // inner tee
  std::string FRAME_CHAR_23;  // top tee above a column separator
  std::string FRAME_CHAR_24;  // right end of an inner separator line
  std::string FRAME_CHAR_25;  // bottom tee below a column separator
  std::string FRAME_CHAR_26;  // left end of an inner separator line
  std::string FRAME_CHAR_27;  // cross of inner vertical and horizontal lines

  // --- Key strings (32-51), what the keyboard read returns for each key
  std::string KEY_UP;
  std::string KEY_DOWN;
  std::string KEY_RIGHT;
  std::string KEY_LEFT;
  std::string KEY_PGUP;
  std::string KEY_PGDN;
  std::string KEY_HOME;
  std::string KEY_END;
  std::string KEY_INS;
  std::string KEY_DEL;
  std::string KEY_F1;
  std::string KEY_F2;
  std::string KEY_F3;
  std::string KEY_F4;
  std::string KEY_F5;
  std::string KEY_F6;
  std::string KEY_F7;
  std::string KEY_F8;
  std::string KEY_F9;
  std::string KEY_F10;

  // --- Printer state (52-68), written by the printer output library
  int16_t PRINTER_TYPE = 0;             // 52 printer model 1-16
  std::string PRINTER_PORT;             // 53 "LPT1".."LPT4", "COM1".."COM4"
  std::string CONDENSED_ON;             // 54
  std::string CONDENSED_OFF;            // 55
  std::string EXPANDED_ON;              // 56
  std::string EXPANDED_OFF;             // 57
  std::string CONDEXP_ON;               // 58
  std::string CONDEXP_OFF;              // 59
  std::string DOUBLE_ON;                // 60
  std::string DOUBLE_OFF;               // 61
  std::string PITCH12_ON;               // 62
  std::string PITCH12_OFF;              // 63
  Reserved<2> RESERVED_03{};
  std::string FORM_PRINTERS;            // 64 binary image: printer of each form
  Reserved<42> RESERVED_04{};
  int16_t WIDE_CONDENSED = 0;           // 65
  int16_t SPOOL_ARGUMENT = 0;           // 66
  int16_t SCREEN_REPORT = 0;            // 67
  int16_t PAGE_LENGTH = 0;              // 68
  Reserved<4> RESERVED_05{};

  // --- User and run settings (69-78)
  std::string LOCK_MODE;                // 69 "LOCKED"
  std::string USER_CODE;                // 70
  std::string USER_NAME;                // 71
  std::string USER_LEVEL;               // 72 one digit
  Reserved<4> RESERVED_06{};
  std::string RUN_MODE;                 // 73 "AUTO"
  std::string LONG_ENTRY_CUT;           // 74 "Y"
  std::string INVENTORY_OPTIONS;        // 75
  std::string KEY_F11;                  // 76
  std::string KEY_F12;                  // 77
  std::string SEARCH_MODE;              // 78 "@SEARCH", "@F12BACK"
  Reserved<4> RESERVED_07{};

  // --- Division, company and installation paths (79-98)
  std::string DIVISION_CODE;            // 79 2 characters
  std::string PROFIT_CENTER_CODE;       // 80 2 characters
  std::string CALLER_NAME;              // 81 carrier of requests between programs
  std::string ACCOUNTING_DATE;          // 82 yymmdd
  std::string COMPANY_NAME;             // 83
  Reserved<4> RESERVED_08{};
  std::string DIVISION_NAME;            // 84
  std::string DATA_DRIVE;               // 85 drive letter, "" = current drive
  std::string DATA_DIRECTORY;           // 86
  int16_t GL_ACCOUNT_SPLIT = 0;         // 87
  std::string DATE_FORMAT;              // 88 "2" m-d-y, "3" d-m-y, other y-m-d
  std::string DUAL_CURRENCY_FLAG;       // 89
  std::string AR_INTERFACE_FLAG;        // 90
  Reserved<8> RESERVED_09{};
  std::string PO_INTERFACE_FLAG;        // 91
  Reserved<8> RESERVED_10{};
  std::string SHARED_INVENTORY_FLAG;    // 92
  Reserved<232> RESERVED_11{};
  float DIVISION_TAX_RATE_A = 0;        // 93
  float DIVISION_TAX_RATE_B = 0;        // 94
  int16_t DIVISION_COUNT = 0;           // 95 entries of DIVISION_TABLE, at most 34
  TextTable<kMaxDivisions> DIVISION_TABLE;  // 96 73-byte division records
  int16_t FILE_WAIT_SECONDS = 0;        // 97 0 = not set
  std::string MENU_REQUEST;             // 98 "ZANTRAVE"

  // --- Fiscal calendar (99-103)
  std::string FISCAL_LAST_YEAR;         // 99 one character, then 12 period ends yymmdd
  std::string FISCAL_THIS_YEAR;         // 100
  std::string FISCAL_NEXT_YEAR;         // 101
  int16_t CURRENT_PERIOD = 0;           // 102 1-36, 0 outside
  int16_t ENTERED_DATE_PERIOD = 0;      // 103

  // --- Colours (104-112)
  int16_t COLOUR_BACKGROUND = 0;
  int16_t COLOUR_BORDER = 0;
  int16_t COLOUR_FRAME = 0;
  int16_t COLOUR_HIGHLIGHT_FG = 0;
  int16_t COLOUR_HIGHLIGHT_BG = 0;
  int16_t COLOUR_NORMAL = 0;
  int16_t COLOUR_HINT = 0;
  int16_t COLOUR_INPUT = 0;
  int16_t COLOUR_MESSAGE = 0;

  // --- Long part (113-150): sale lists and sale settings, filled by WINQ
  TextTable<kMaxReps> REP_TABLE;        // 113
  TextTable<kMaxTerms> TERMS_TABLE;     // 114
  IntegerTable<kMaxTerms> TERMS_VALUE_2{};  // 115
  IntegerTable<kMaxTerms> TERMS_VALUE_1{};  // 116
  TextTable<kMaxTypes> TYPE_TABLE;      // 117
  TextTable<kMaxCards> CARD_TABLE;      // 118
  TextTable<kMaxTenders> TENDER_TABLE;  // 119
  std::string CASH_CUSTOMER_ADDRESS_3;  // 120
  int16_t CUSTOMER_RECORD = 0;          // 121
  std::string CARD_AUTH;                // 122
  std::string DRAWER_SETUP;             // 123
  std::string CITY_TAX_STATUS;          // 124
  std::string STATE_TAX_STATUS;         // 125
  int16_t CASH_CUSTOMER_RECORD = 0;     // 126
  double PARAM_AMOUNT = 0;              // 127
  std::string GL_POST;                  // 128 (GL.POST$) "Y"/"N"
  std::string SALE_CENTER_FLAG;         // 129
  std::string STORE_GST_NUMBER;         // 130
  std::string POST_LINKED;              // 131
  int16_t FORM_OFFSET = 0;              // 132 0 receipt, 20 invoice, negative none
  int16_t AR_INDEX_COUNT = 0;           // 133
  int16_t REP_COUNT = 0;                // 134
  int16_t TERMS_COUNT = 0;              // 135
  int16_t TYPE_COUNT = 0;               // 136
  int16_t CARD_COUNT = 0;               // 137
  int16_t TENDER_COUNT = 0;             // 138
  float SALE_TAX_RATE_B = 0;            // 139
  float SALE_TAX_RATE_A = 0;            // 140
  std::string CASH_CUSTOMER_ZIP;        // 141
  std::string SALE_PROFIT_CENTER;       // 142
  int32_t TRANSACTION_RECORD = 0;       // 143 0 = none
  std::string ALTERNATE_FLAG;           // 144
  std::string DEFAULT_REP;              // 145
  int16_t MULTISTORE_MODE = 0;          // 146
  std::string POLE_SETUP;               // 147
  int16_t POLE_PORT_NO = 0;             // 148
  int16_t FORM_MODE = 0;                // 149
  Reserved<10> RESERVED_12{};
  std::string BANK_ACCOUNTS;            // 150

  bool operator==(const SharedBlock&) const = default;

  // Empties the long part: every string "", every number 0.
  void clear_long_part();
};

// A hand-over image that cannot be a shared block. The message says what is
// wrong; the receiving program shows it and stops.
class BadHandOver : public std::runtime_error {
 public:
  explicit BadHandOver(const std::string& what)
      : std::runtime_error("The shared block handed over is damaged: " + what) {}
};

// Exchanged layout (all numbers little-endian):
//   bytes 1-4   slot image size, 4-byte long: 860 (short form) or 2142 (long form)
//   bytes 5-8   string area size, 4-byte long
//   then the slot image: the variables in block order, a string as a 4-byte
//     slot (bytes 1-2 its length, bytes 3-4 the offset of its text from the
//     start of the string area, both unsigned), an integer 2 bytes, a long and
//     a real4 4 bytes, a real8 8 bytes, an array element by element from
//     element 0, a reserved slot as its raw bytes;
//   then the string area.
//
// to_bytes writes the part of the block that form holds (the short form
// leaves the long part out). Throws std::length_error when the texts of the
// block exceed the 65,535 bytes a slot can address.
std::string to_bytes(const SharedBlock& block, BlockForm form);

// Reads an exchanged image for a program of the given form. A short image
// read by a long-form program gives an empty long part; a long image read by
// a short-form program keeps only the short part. Throws BadHandOver on an
// image that is too short or too long, of a slot image size other than the
// two forms', with a string slot outside the string area, or with a table
// count below 0 or above its table's bound. Never reads past image.
SharedBlock from_bytes(std::string_view image, BlockForm form);

// Size of the slot image of a form, and the 1-based byte position of a
// variable (or reserved slot) in it by its name; 0 for an unknown name.
int slot_image_size(BlockForm form);
int slot_position(std::string_view name);

// A plausible short block as the suite fills it for installation "0702":
// frame characters, key strings from the keyboard's table, colours, date
// format "2", one division, three fiscal years (calendar months of 1993, 1994
// and 1995) and the accounting date 940215 in period 14. Serves the tests and
// the stand-ins of the suite's programs.
SharedBlock default_short_block();

// One DIVISION_TABLE entry as the suite's start program builds it: the 73
// bytes of a division record with its code, name, the two tax rates as 4-byte
// real images and the profit-centre code.
std::string division_entry(const std::string& code, const std::string& name, float rate_a, float rate_b,
                           const std::string& centre);

}  // namespace orv
