// An outside model of the printer test page, written from its printed layout
// alone (nothing of the printer library's code or tables): the port's
// opening bytes, the date in the installation's order, the title expanded or
// plain on a 40-column printer with its rule, the printer, port, wide-report
// and page-length lines, each control string around its sample text, the
// page filled to its length and the end of the job. Generated set-ups of
// every printer type, form, port, date order and report setting, from the
// set-up of the forms' printers and from the change-printer key at a
// report's "Ready" prompt, are held against it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "printing/printer.h"
#include "printing/printing_test_support.h"
#include "tests/support/golden.h"
#include "tests/support/report_model.h"

namespace orv {
namespace {

namespace model = test::model;

struct PageCase {
  int form = 1;     // 1 the report printer
  int type = 5;     // the printer chosen for it
  int port = 1;     // the form's port index
  bool wide = true;  // reports wider than 80 columns condensed
  int page_length = 66;  // the block's
  int typed_length = 0;  // the report printer's length typed in the window (0: as it stands)
  std::string date_format = "2", country = "U", date = "940215";
  bool at_ready = false;  // the change-printer key of a report's prompt
};

const char* const kFormTexts[16] = {"Reports",
                                    "Point of Sale Receipts",
                                    "Point of Sale Invoices",
                                    "Sales Order Invoices",
                                    "Picking Slips",
                                    "Packing Slips & Confirmations",
                                    "Customer Statements",
                                    "Vendor Cheques",
                                    "Payroll Cheques",
                                    "Purchase Orders",
                                    "Shipping Labels",
                                    "Pricing Labels",
                                    "Warehouse Labels",
                                    "Address Labels",
                                    "Vendor Labels",
                                    "Envelopes"};
const char* const kListNames[16] = {"C. Itoh Printer",
                                    "Canon LBP-8III Laser Beam Printer",
                                    "Citizen IDP-35XX Printer",
                                    "Sanyo LX Printer",
                                    "Epson compatible Printer",
                                    "Epson ESC/POS Printer",
                                    "Hewlett Packard Laser Jet II Printer",
                                    "Hewlett Packard Laser Jet 4 Printer",
                                    "IBM Pro Printer",
                                    "Okidata Printer",
                                    "Star SP300 Printer",
                                    "Star SP600 Printer",
                                    "Toshiba Printer",
                                    "Word Processing Printer",
                                    "Print to Screen",
                                    "User Defined Printer"};

std::string form_text(int form, const std::string& country) {
  std::string t = kFormTexts[form - 1];
  if (country == "U" && (form == 8 || form == 9)) t.replace(t.find("Cheques"), 7, "Checks");
  return t;
}
bool forty_columns(int type) { return type == 3 || type == 6 || type == 11 || type == 12; }

std::string date_text(const std::string& format, const std::string& d) {
  const std::string y = d.substr(0, 2), m = d.substr(2, 2), day = d.substr(4, 2);
  if (format == "2") return m + "." + day + "." + y;
  if (format == "3") return day + "." + m + "." + y;
  return y + "." + m + "." + day;
}

std::string port_text(int port) {
  static const char* const kBatch[4] = {"LOCAL1", "LOCAL2", "NETWORK1", "NETWORK2"};
  if (port >= 9) return std::string("Execute ") + kBatch[port - 9];
  return model::port_device(port);
}

// The test page as its port receives it.
std::string test_page(const PageCase& g, const model::Controls& ctl) {
  const bool report = g.form == 1;
  const bool condensed = g.wide || !report;
  // the report printer's page is as long as the page says
  const int length = report && g.typed_length > 0 ? g.typed_length : g.page_length;
  model::Printout p;
  p.control(model::job_opening(g.type));
  if (condensed) p.control(ctl.condensed_on());
  p.line(date_text(g.date_format, g.date));
  p.line();
  const std::string title = (report ? std::string("Report") : [&] {
    std::string t = form_text(g.form, g.country);
    return t.substr(0, t.size() - 1);
  }()) + " Printer Settings";
  if (forty_columns(g.type)) {
    p.line(title);
    p.line(std::string(title.size(), '-'));
  } else {
    p.line(ctl.expanded_on() + title + ctl.expanded_off());
    p.line(std::string(2 * title.size(), '-'));
  }
  if (condensed) p.control(ctl.condensed_off());
  p.line();
  p.line();
  p.line(std::string("     Printer: ") + kListNames[g.type - 1]);
  p.line("Printer Port: " + port_text(g.port));
  if (report) {
    p.line(std::string("Wide Reports: ") + (g.wide ? "" : "Not ") + "Condensed");
    p.line(" Page Length: " + std::to_string(length) + " Lines");
  } else {
    p.line();
    p.line();
  }
  p.line();
  if (forty_columns(g.type)) {
    for (int k = 0; k < 13; ++k) p.line();
    return p.bytes;
  }
  p.line("Normal.");
  const std::string samples[5] = {
      ctl.condensed_on() + "Condensed." + ctl.condensed_off(),
      ctl.expanded_on() + "Expanded." + ctl.expanded_off(),
      ctl.condensed_on() + ctl.condexp_on() + "Condensed-Expanded." + ctl.condexp_off() + ctl.condensed_off(),
      ctl.s[6] + "Double Strike." + ctl.s[7],
      ctl.s[8] + "12 Characters Per Inch." + ctl.s[9],
  };
  for (const std::string& s : samples) {
    p.line();
    p.line(s);
  }
  p.line();
  p.line("Normal again.");
  int page = 0, line = 24;
  p.end_page(page, line, length, false);
  p.control(model::job_end(g.type));
  return p.bytes;
}

std::string describe(const PageCase& g) {
  return "form " + std::to_string(g.form) + ", printer " + std::to_string(g.type) + ", port " + std::to_string(g.port) +
         ", wide " + (g.wide ? "Y" : "N") + ", page length " + std::to_string(g.page_length) +
         (g.typed_length > 0 ? " typed " + std::to_string(g.typed_length) : "") + ", date order " +
         g.date_format + ", country " + g.country + (g.at_ready ? ", from the Ready prompt" : ", in set-up");
}

std::string first_difference(const std::string& want, const std::string& got) {
  const std::string a = test::printed_text(want), b = test::printed_text(got);
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
  return "model:\n" + a.substr(from, 400) + "\nprinted:\n" + b.substr(from, 400);
}

std::string letter(int item) { return std::string(1, static_cast<char>('A' + item - 1)); }

class TestPageModel : public test::PrintingTest {
 protected:
  // The report printer, when the test page is another form's: an Okidata
  // (no opening bytes) on LPT4.
  static constexpr int kReportType = 10, kReportPort = 4;

  // The speeds that COM1PORT.BAT .. COM4PORT.BAT begin with.
  inline static const std::string kPortFileSpeeds[4] = {"1200", "2400", "4800", "19200"};

  void check(const PageCase& g) {
    for (int k = 0; k < 4; ++k)
      m.folder.write("COM" + std::to_string(k + 1) + "PORT.BAT", kPortFileSpeeds[k] + ",N,8,1\r\nMODE COM\r\n");
    block.COUNTRY_CODE = g.country;
    block.DATE_FORMAT = g.date_format;
    block.ACCOUNTING_DATE = g.date;
    block.PAGE_LENGTH = static_cast<int16_t>(g.page_length);
    block.WIDE_CONDENSED = g.wide ? -1 : 0;
    const bool report = g.form == 1;
    set_form_printer(block, FORM_REPORTS,
                     {static_cast<int16_t>(report ? 5 : kReportType), static_cast<int16_t>(report ? g.port : kReportPort)});
    model::Controls ctl = model::controls_of(g.type);
    if (g.type == PRN_USER_DEFINED) {
      const char* const marks[10] = {"[CON]", "[COFF]", "[EON]", "[EOFF]", "[CEON]", "[CEOFF]", "[DON]", "[DOFF]", "[PON]", "[POFF]"};
      for (int k = 0; k < 10; ++k) ctl.s[k] = marks[k];
      set_block_control_strings(block, {ctl.s[0], ctl.s[1], ctl.s[2], ctl.s[3], ctl.s[4], ctl.s[5], ctl.s[6], ctl.s[7],
                                        ctl.s[8], ctl.s[9]});
    }
    static const char* const kDevices[8] = {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"};
    size_t before[8];
    for (int k = 0; k < 8; ++k) before[k] = sent(kDevices[k]).size();
    const size_t opens_before = m.devices.opens().size();
    const auto received = [&](const std::string& name) {
      for (int k = 0; k < 8; ++k)
        if (name == kDevices[k]) return sent(name).substr(before[k]);
      return std::string();
    };
    SCOPED_TRACE(describe(g));
    const std::string yes = g.country == "F" ? "O" : "Y";
    std::string keys;
    std::string want = test_page(g, ctl);
    dos::Ending e;
    const std::string length_keys =
        g.typed_length > 0 ? "{TAB}" + std::to_string(g.typed_length) + "{ENTER}" : std::string("{ENTER}");
    if (g.at_ready) {
      // F9, the printer; wide as it is, the length, the port as it is;
      // test; save; go on.
      keys = "{F9}" + letter(g.type) + "{ENTER}" + length_keys + "{ENTER}" + yes + "{ENTER}{SPACE}";
      want += model::job_opening(g.type);
      e = spready(-1, FORM_REPORTS, keys);
    } else if (report) {
      // Reports, the printer, the questions as above; then leave the list
      // (User Defined ends it by itself); the report printer is opened.
      keys = "A" + letter(g.type) + "{ENTER}" + length_keys + "{ENTER}" + yes + (g.type == PRN_USER_DEFINED ? "" : "{ESC}");
      want += model::job_opening(g.type);
      e = spready(READY_SETUP, FORM_REPORTS, keys);
    } else {
      // The form, its printer, its port, test; leave the list.
      keys = letter(g.form) + letter(g.type) + letter(g.port) + (g.port >= 9 ? " " : "") + yes + "{ESC}";
      e = spready(READY_SETUP, FORM_REPORTS, keys);
    }
    ASSERT_EQ(e.kind, dos::Ending::Kind::kReturned) << describe(g) << ": " << e.failure;
    // The opens: the port window's test of a port it switched to, the page's
    // port with the test's line options, then the job's destination with
    // the job's (the report printer's at the end of the set-up).
    const std::string device_name = model::port_device(g.port);
    const bool serial = device_name.starts_with("COM");
    // Country "B": both come from the first item of the port's own file.
    const std::string port_file = serial && g.country == "B" ? kPortFileSpeeds[device_name[3] - '1'] + ",ASC,LF" : "";
    const std::string test_options = !serial ? "" : g.country == "B" ? port_file : "9600,N,8,1,ASC,LF";
    const std::string job_options = !serial ? "" : g.country == "B" ? port_file : "9600,N,8,1,ASC,CS50000,DS50000,LF";
    std::vector<std::string> opens_wanted;
    if (!report && g.port <= 8) opens_wanted.push_back(device_name + ":" + test_options);
    opens_wanted.push_back(device_name + ":" + test_options);
    opens_wanted.push_back(report ? device_name + ":" + job_options : model::port_device(kReportPort) + ":");
    std::vector<std::string> opens_got;
    for (size_t k = opens_before; k < m.devices.opens().size(); ++k)
      opens_got.push_back(m.devices.opens()[k].name + ":" + m.devices.opens()[k].options);
    EXPECT_EQ(opens_got, opens_wanted) << describe(g);
    EXPECT_EQ(m.keys.keys_left(), 0u) << describe(g);
    const std::string device = model::port_device(g.port);
    const std::string got = received(device);
    if (got != want) ADD_FAILURE() << describe(g) << "\n" << first_difference(want, got);
    for (const char* other : kDevices)
      if (device != other) {
        EXPECT_EQ(received(other), "") << describe(g) << ": printed on " << other;
      }
  }
};

// Every printer type's page for the report printer and for a receipt form
// at the default set-up.
TEST_F(TestPageModel, EveryPrinterTypesPageIsWhatTheModelPrints) {
  for (int type = 1; type <= 16; ++type) {
    if (type == PRN_SCREEN) continue;
    PageCase g;
    g.type = type;
    g.page_length = 30;
    check(g);
  }
}

// A length typed in the report printer's window is the page the test prints
// before the settings are saved, as its Page Length line says.
TEST_F(TestPageModel, TheReportPrintersPageIsTheLengthTypedForIt) {
  for (const bool at_ready : {true, false}) {
    PageCase g;
    g.page_length = 30;
    g.typed_length = 40;
    g.at_ready = at_ready;
    check(g);
    g.typed_length = 25;
    check(g);
  }
}

// Seeded set-ups: forms 1-16 (not the pricing labels, set up elsewhere),
// the printers a form can take there, ports 1-12, wide or not, page
// lengths 3-99, the three date orders, countries U, C, F and B, and the
// change-printer key at the report printer's "Ready" prompt.
class TestPageSeeds : public TestPageModel, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TestPageSeeds, TheTestPageIsWhatTheModelPrints) {
  std::mt19937 rng(GetParam());
  PageCase g;
  const int kind = static_cast<int>(rng() % 3);
  g.at_ready = kind == 2;
  do g.form = kind == 1 ? 2 + static_cast<int>(rng() % 15) : 1;
  while (g.form == 12);
  do g.type = 1 + static_cast<int>(rng() % 16);
  while (g.type == PRN_SCREEN || (g.type == PRN_USER_DEFINED && (g.form != 1 || g.at_ready)));
  g.port = g.at_ready ? 1 + static_cast<int>(rng() % 8) : 1 + static_cast<int>(rng() % 12);
  g.wide = rng() % 2 == 0;
  g.page_length = 3 + static_cast<int>(rng() % 97);
  if (rng() % 3 == 0) g.typed_length = 3 + static_cast<int>(rng() % 97);
  g.date_format = std::array{"1", "2", "3"}[rng() % 3];
  g.country = std::array{"U", "C", "F"}[rng() % 3];
  g.date = std::string(1, static_cast<char>('1' + rng() % 9)) + std::to_string(rng() % 10) + "1231";
  if (g.country != "F" && rng() % 3 == 0) g.country = "B";  // serial options from the port files
  check(g);
}
INSTANTIATE_TEST_SUITE_P(Seeds, TestPageSeeds, ::testing::Range(1u, 121u));

}  // namespace
}  // namespace orv
