// The default short block: what the suite's start program fills for a plain
// installation, used by the tests and the stand-ins of the suite's programs.
#include "platform/keys.h"
#include "platform/record.h"
#include "shared/block/shared_block.h"

namespace orv {

namespace {

std::string cp437(unsigned char c) { return std::string(1, static_cast<char>(c)); }

// Outer frame in double lines, inner lines and the pop-up windows in single
// lines. Every junction joins the lines it meets: a single inner line ends
// in a double side with a single stub (╟ ╢), a double line that continues
// through a junction keeps its double stroke (╠ ╣ ╦ ╩), and a single column
// line meets a double line with a single stub (╤ ╧ ╪).
void fill_frame_characters(SharedBlock& b) {
  b.FRAME_CHAR_01 = cp437(0xC9);  // ╔ top-left
  b.FRAME_CHAR_02 = cp437(0xBB);  // ╗ top-right
  b.FRAME_CHAR_03 = cp437(0xC8);  // ╚ bottom-left
  b.FRAME_CHAR_04 = cp437(0xBC);  // ╝ bottom-right
  b.FRAME_CHAR_05 = cp437(0xCB);  // ╦ form-layout table: a double column line down from the top line
  b.FRAME_CHAR_06 = cp437(0xB9);  // ╣ a double separator line closing in the right side
  b.FRAME_CHAR_07 = cp437(0xCA);  // ╩ form-layout table: a double column line up into the bottom line
  b.FRAME_CHAR_08 = cp437(0xCC);  // ╠ a double separator line opening from the left side
  b.FRAME_CHAR_09 = cp437(0xBA);  // ║ vertical side
  b.FRAME_CHAR_10 = cp437(0xCD);  // ═ horizontal line
  b.FRAME_CHAR_11 = cp437(0xCE);  // ╬ double cross
  b.FRAME_CHAR_12 = cp437(0xDA);  // ┌ window top-left
  b.FRAME_CHAR_13 = cp437(0xBF);  // ┐ window top-right
  b.FRAME_CHAR_14 = cp437(0xC0);  // └ window bottom-left
  b.FRAME_CHAR_15 = cp437(0xD9);  // ┘ window bottom-right
  b.FRAME_CHAR_16 = cp437(0xC2);  // ┬ window top line, a column line down
  b.FRAME_CHAR_17 = cp437(0xB4);  // ┤ window separator closing in the right side
  b.FRAME_CHAR_18 = cp437(0xC1);  // ┴ window bottom line, a column line up
  b.FRAME_CHAR_19 = cp437(0xC3);  // ├ window separator opening from the left side
  b.FRAME_CHAR_20 = cp437(0xB3);  // │ inner vertical
  b.FRAME_CHAR_21 = cp437(0xC4);  // ─ inner horizontal
  b.FRAME_CHAR_22 = cp437(0xC5);  // ┼ an inner separator crossing a column line
  b.FRAME_CHAR_23 = cp437(0xD1);  // ╤ a double line, a column line down
  b.FRAME_CHAR_24 = cp437(0xB6);  // ╢ an inner separator ending in the double right side
  b.FRAME_CHAR_25 = cp437(0xCF);  // ╧ a double line, a column line up
  b.FRAME_CHAR_26 = cp437(0xC7);  // ╟ an inner separator starting from the double left side
  b.FRAME_CHAR_27 = cp437(0xD8);  // ╪ a double separator line crossing a column line
}

void fill_key_strings(SharedBlock& b) {
  namespace k = dos::keys;
  b.KEY_UP = k::kUp;
  b.KEY_DOWN = k::kDown;
  b.KEY_RIGHT = k::kRight;
  b.KEY_LEFT = k::kLeft;
  b.KEY_PGUP = k::kPgUp;
  b.KEY_PGDN = k::kPgDn;
  b.KEY_HOME = k::kHome;
  b.KEY_END = k::kEnd;
  b.KEY_INS = k::kIns;
  b.KEY_DEL = k::kDel;
  std::string* function_keys[] = {&b.KEY_F1, &b.KEY_F2, &b.KEY_F3, &b.KEY_F4,  &b.KEY_F5,  &b.KEY_F6,
                                  &b.KEY_F7, &b.KEY_F8, &b.KEY_F9, &b.KEY_F10, &b.KEY_F11, &b.KEY_F12};
  for (int n = 1; n <= 12; ++n) *function_keys[n - 1] = k::function_key(n);
}

void fill_colours(SharedBlock& b) {
  b.COLOUR_SCREEN = 1;
  b.COLOUR_BACKGROUND = 1;
  b.COLOUR_BORDER = 1;
  b.COLOUR_FRAME = 11;
  b.COLOUR_HIGHLIGHT_FG = 0;
  b.COLOUR_HIGHLIGHT_BG = 7;
  b.COLOUR_NORMAL = 15;
  b.COLOUR_HINT = 14;
  b.COLOUR_INPUT = 10;
  b.COLOUR_MESSAGE = 12;
}

// A fiscal year of calendar months: a leading blank, then the last day of
// each month of year yy as yymmdd.
std::string calendar_fiscal_year(int yy) {
  static const char* const kMonthEnds[] = {"0131", "0228", "0331", "0430", "0531", "0630",
                                           "0731", "0831", "0930", "1031", "1130", "1231"};
  const std::string year = std::to_string(100 + yy % 100).substr(1);
  std::string text = " ";
  for (const char* end : kMonthEnds) text += year + end;
  if (yy % 4 == 0) text.replace(1 + 6 + 2, 4, "0229");
  return text;
}

}  // namespace

std::string division_entry(const std::string& code, const std::string& name, float rate_a,
                           float rate_b, const std::string& centre) {
  dos::Record r(73);
  r.set_text(1, 73, "");
  r.set_text(1, 2, code);
  r.set_text(3, 29, name);
  r.set_f32(32, rate_a);
  r.set_f32(36, rate_b);
  r.set_text(40, 2, centre);
  r.set_text(71, 1, "N");
  return r.bytes();
}

SharedBlock default_short_block() {
  SharedBlock b;
  b.VERSION_SUFFIX = "0702";
  b.COUNTRY_CODE = "U";
  b.CLOSE_ALL_FLAG = "Y";
  fill_frame_characters(b);
  fill_key_strings(b);
  fill_colours(b);
  b.PRINTER_TYPE = 1;
  b.PRINTER_PORT = "LPT1";
  b.PAGE_LENGTH = 66;
  b.USER_CODE = "ADMIN";
  b.USER_NAME = "ADMINISTRATOR";
  b.USER_LEVEL = "9";
  b.LONG_ENTRY_CUT = "N";
  b.DIVISION_CODE = "01";
  b.PROFIT_CENTER_CODE = "01";
  b.CALLER_NAME = "ORVANTIS";
  b.ACCOUNTING_DATE = "940215";
  b.COMPANY_NAME = "DEMO STORE";
  b.DIVISION_NAME = "MAIN STORE";
  b.GL_ACCOUNT_SPLIT = 4;
  b.DATE_FORMAT = "2";
  b.DUAL_CURRENCY_FLAG = "N";
  b.AR_INTERFACE_FLAG = "N";
  b.PO_INTERFACE_FLAG = "N";
  b.SHARED_INVENTORY_FLAG = "N";
  b.DIVISION_TAX_RATE_A = 7.0f;
  b.DIVISION_TAX_RATE_B = 8.0f;
  b.DIVISION_COUNT = 1;
  b.DIVISION_TABLE[1] = division_entry("01", "MAIN STORE", 7.0f, 8.0f, "01");
  b.FISCAL_LAST_YEAR = calendar_fiscal_year(93);
  b.FISCAL_THIS_YEAR = calendar_fiscal_year(94);
  b.FISCAL_NEXT_YEAR = calendar_fiscal_year(95);
  b.CURRENT_PERIOD = 14;
  return b;
}

}  // namespace orv
