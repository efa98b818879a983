/*
 * Checks how settings become an Installation, how that fills a fresh SharedBlock, and how dates
 * and divisions then change the block. No test needs a screen, a file or the host's clock:
 * settings are parsed from literal text, dates are passed in, and division entries are built byte
 * by byte. Each test makes its own block, but steps inside a test build on the block the earlier
 * steps left.
 */
#include "suite/installation.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/record.h"

namespace orv {
namespace {

TEST(Installation, SettingsOverTheDemoDefaults) {
  const Installation defaults = Installation::from_config(dos::Config{});
  EXPECT_EQ(defaults.company_name, "LAKESIDE HARDWARE & RENTAL");
  EXPECT_EQ(defaults.data_directory, "\\DATA");
  EXPECT_EQ(defaults.accounting_date, "");
  EXPECT_EQ(defaults.form_printers[1].type, 6);

  const Installation in = Installation::from_config(dos::Config::parse(
      "installation.company_name = NORTH END HARDWARE\n"
      "installation.country_code = c\n"
      "installation.accounting_date = 950301\n"
      "installation.fiscal_end_month = 6\n"
      "installation.fiscal_year = 1996\n"
      "installation.dual_currency = y\n"
      "installation.ar_interface = maybe\n"  // not a flag: the default stands
      "installation.form_printer.3 = 8 5\n"
      "installation.form_printer.4 = 40 1\n"  // no such printer type
      "installation.user_printer.condensed_on = 1B 51\n"
      "installation.user_printer.condensed_off = 1B5\n"
      "installation.file_wait_seconds = 3\n"));
  EXPECT_EQ(in.company_name, "NORTH END HARDWARE");
  EXPECT_EQ(in.country_code, "C");
  EXPECT_EQ(in.accounting_date, "950301");
  EXPECT_EQ(in.fiscal_end_month, 6);
  // The four-digit year 1996 is held as yy, so it comes out as 96.
  EXPECT_EQ(in.fiscal_year, 96);
  // Months run from 1 to 12, so 13 leaves the default standing.
  EXPECT_EQ(Installation::from_config(dos::Config::parse("installation.fiscal_end_month = 13\n")).fiscal_end_month, 12);
  EXPECT_EQ(in.dual_currency, "Y");
  EXPECT_EQ(in.ar_interface, "Y");
  // The keys count forms from 1 and the array from 0: form_printer.3 lands in element 2.
  EXPECT_EQ(in.form_printers[2].type, 8);
  EXPECT_EQ(in.form_printers[2].port, 5);
  EXPECT_EQ(in.form_printers[3].type, 5);
  EXPECT_EQ(in.user_printer_strings[0], "\x1bQ");
  // "1B5" does not split into two-digit hex bytes, so the default string stays; "1B 51" above
  // gives Esc and Q.
  EXPECT_EQ(in.user_printer_strings[1], "\x12");
  EXPECT_EQ(in.file_wait_seconds, 3);
  EXPECT_EQ(installation_block(in, 3).FILE_WAIT_SECONDS, 3);
  EXPECT_EQ(Installation::from_config(dos::Config::parse("installation.file_wait_seconds = -4\n")).file_wait_seconds, 0);
}

TEST(Installation, BlockOfAFreshSignOn) {
  Installation in;
  in.form_printers[0] = {16, 6};
  const SharedBlock b = installation_block(in, 3);
  EXPECT_EQ(b.VERSION_SUFFIX, "0702");
  EXPECT_EQ(b.CLOSE_ALL_FLAG, "N");
  EXPECT_EQ(b.CALLER_NAME, "ORVANTIS");
  EXPECT_EQ(b.DATA_DRIVE, "C");
  ASSERT_EQ(b.FORM_PRINTERS.size(), 64u);
  // An entry is two 16-bit numbers, low byte first, type then port: 99 and 6 for form 1, 6 and 1
  // for form 2. Sixteen entries of 4 bytes make the 64.
  EXPECT_EQ(b.FORM_PRINTERS.substr(0, 8), std::string("\x63\0\x06\0\x06\0\x01\0", 8));  // 99 = user defined
  EXPECT_EQ(b.PRINTER_PORT, "COM2");
  EXPECT_EQ(b.CONDENSED_ON, "\x0f");
  EXPECT_TRUE(b.USER_CODE.empty() && b.ACCOUNTING_DATE.empty() && b.DIVISION_COUNT == 0);
  EXPECT_EQ(b.FILE_WAIT_SECONDS, 0);
  EXPECT_EQ(installation_block(in, 7).COLOUR_SCREEN, 0);
}

TEST(Installation, FiscalYearsEndOnMonthEnds) {
  EXPECT_EQ(fiscal_year_text(96, 12), " 960131960229960331960430960531960630960731960831960930961031961130961231");
  EXPECT_EQ(fiscal_year_text(96, 6).substr(0, 13), " 950731950831");
  // After the blank and eleven ends of 6 characters, the twelfth starts at offset 67.
  EXPECT_EQ(fiscal_year_text(96, 6).substr(67), "960630");
  SharedBlock b;
  b.ACCOUNTING_DATE = "961206";
  // The accounting date must already be in the block, as the period is worked out from it. The
  // years are 95, 96 and 97, so December 96 is 12 + 12 = 24.
  fill_fiscal_years(b, 96, 12);
  EXPECT_EQ(b.CURRENT_PERIOD, 24);
  EXPECT_TRUE(set_accounting_date(b, "950115"));
  EXPECT_EQ(b.CURRENT_PERIOD, 1);
  EXPECT_FALSE(set_accounting_date(b, "960230"));
  EXPECT_EQ(b.ACCOUNTING_DATE, "950115");
}

TEST(Installation, HostDateOnlyInTheNineteenHundreds) {
  EXPECT_EQ(stored_host_date({1996, 12, 6}), "961206");
  EXPECT_EQ(stored_host_date({2026, 12, 29}), "");
  EXPECT_EQ(stored_host_date({1910, 1, 1}), "");
}

// One 73-byte entry of DIVISION_TABLE: code at 1, name at 3, the two rates at 32 and 36, centre at
// 40. The blanking spans the whole record, so it has to come before the fields.
std::string division_entry(const std::string& code, const std::string& name, float a, const std::string& centre) {
  dos::Record r(73);
  r.set_text(1, 73, "");
  r.set_text(1, 2, code);
  r.set_text(3, 29, name);
  r.set_f32(32, a);
  r.set_f32(36, 0.0f);
  r.set_text(40, 2, centre);
  return r.bytes();
}

TEST(Installation, DivisionAndProfitCentreChosen) {
  SharedBlock b;
  EXPECT_FALSE(choose_division(b, "01", "AA"));
  b.DIVISION_COUNT = 3;
  // The excess of 0.00004 vanishes at 4 decimals but is too large for the float comparison at the
  // end to forgive, so that check fails without the rounding.
  b.DIVISION_TABLE[1] = division_entry("01", "Main", 7.00004f, "AA");
  b.DIVISION_TABLE[2] = division_entry("01", "Main", 7.0f, "BB");
  b.DIVISION_TABLE[3] = division_entry("02", "Harbour", 5.0f, "  ");
  struct Case {
    const char *division, *centre, *got_division, *got_centre, *name;
  } cases[] = {{"01", "BB", "01", "BB", "Main"},
               {"01", "ZZ", "01", "AA", "Main"},  // not a centre of 01: its first entry
               {"02", "  ", "02", "  ", "Harbour"},
               {"07", "AA", "01", "AA", "Main"}};  // no such division: the first entry
  // The block is reused, so "ZZ" follows a choice of BB and still must give AA, not the centre
  // held before.
  for (const Case& c : cases) {
    ASSERT_TRUE(choose_division(b, c.division, c.centre));
    EXPECT_EQ(b.DIVISION_CODE, c.got_division) << c.division << c.centre;
    EXPECT_EQ(b.PROFIT_CENTER_CODE, c.got_centre) << c.division << c.centre;
    EXPECT_EQ(b.DIVISION_NAME, c.name) << c.division << c.centre;
  }
  choose_division(b, "01", "AA");
  EXPECT_FLOAT_EQ(b.DIVISION_TAX_RATE_A, 7.0f);
}

}  // namespace
}  // namespace orv
