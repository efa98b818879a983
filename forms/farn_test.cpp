#include "forms/farn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "forms/standard_layout.h"
#include "platform/file_table.h"
#include "platform/headless_screen.h"
#include "forms/layout_grid.h"
#include "platform/fake_devices.h"
#include "printing/printer.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tools/dump/dump.h"
#include "tests/support/host_file.h"
#include "tests/support/kill_points.h"
#include "tests/support/processes.h"
#include "tests/support/station.h"
#include "tests/support/test_machine.h"
#include "utilities/program_tables.h"
#include "utilities/text_resource.h"

namespace orv {
namespace {

using forms::Form;
using forms::FormLayout;

// FARN on the test machine: its built executable in the current directory
// beside the stand-ins it hands over to, SYSPARAM (drive C is the data
// directory of the default block) holding the standard receipt laid out for
// a 40-column printer and the standard invoice, as the demo store does.
class FarnTest : public ::testing::Test {
 protected:
  FarnTest() {
    tm.keys.set_poll_limit(200000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "WINQ0702.EXE", "KELD0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("FARN0702.EXE", ORV_FARN_PROGRAM);
    tm.files.open(96, "FARN0702.EXE", dos::FileMode::kBinary);
    resource = TextResource::scan(tm.files, 96, farn_frame().sections);
    messages = resource.messages();
    block.CALLER_NAME = "MENU0702";
    block.USER_LEVEL = "9";
    receipt = standard(Form::kReceipt);
    forms::apply_forty_column_layout(resource, receipt);
    invoice = standard(Form::kInvoice);
    invoice.AUTO_PRINT_AMOUNT = 1000;
    tm.files.close(96);  // the resource is read while the file is open
  }

  FormLayout standard(Form form) const { return forms::load_standard_layout(resource, messages, form); }

  // SYSPARAM of 170 records: the general records and those of no layout
  // filled, the layouts given written, a form left out never saved (zero
  // bytes).
  void store_layouts(const std::vector<const FormLayout*>& layouts) {
    std::string file(129 * 73, 'g');
    file.resize(170 * 73, '\0');
    for (const FormLayout* l : layouts) {
      const auto records = forms::layout_records(*l);
      for (int k = 0; k < sysparam::kLayoutRecordCount; ++k) {
        const dos::Record& r = records[static_cast<size_t>(k)];
        file.replace(static_cast<size_t>(130 + l->offset + k - 1) * 73, 73, r.bytes());
      }
    }
    for (int n : {139, 149, 159, 170})  // records of no layout
      file.replace(static_cast<size_t>(n - 1) * 73, 73, std::string(73, 'n'));
    tm.folder.write("SYSPARAM.RND", file);
  }
  std::string sysparam() const { return tm.folder.read("SYSPARAM.RND"); }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  static std::string record(const std::string& file, int n) { return file.substr(static_cast<size_t>(n - 1) * 73, 73); }

  dos::Ending run(const std::string& keys) {
    tm.keys.type(keys);
    Farn farn(tm.machine, block);
    try {
      return dos::run_in_process([&] { farn.run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  SharedBlock handed(const dos::Ending& ending) const { return from_bytes(ending.hand_over.block, BlockForm::kShort); }

  // The screen as it stood when the program first waited on each page of
  // the editor ("Page n" at column 70 of row 2 or 3) and on the menu.
  void keep_pages() {
    tm.keys.on_read([this] {
      for (int row : {2, 3}) {
        const std::string text = tm.row_text(row);
        if (text.size() >= 75 && text.substr(69, 5) == "Page ") pages.emplace(text.substr(74, 1), tm.screen_text());
      }
      if (tm.screen_text().find("Enter number of desired action") != std::string::npos)
        pages.emplace("menu", tm.screen_text());
      if (tm.row_text(25).find("Are the above correct") != std::string::npos) questions.push_back(tm.screen_text());
    });
  }
  std::string pages_text() const {
    std::string text;
    for (const char* page : {"1", "2", "3", "4"}) {
      const auto at = pages.find(page);
      text += "--- page " + std::string(page) + "\n" + (at == pages.end() ? std::string("(not shown)\n") : at->second);
    }
    return text;
  }

  test::TestMachine tm;
  SharedBlock block = default_short_block();
  TextResource resource;
  std::vector<std::string> messages;
  FormLayout receipt, invoice;
  std::map<std::string, std::string> pages;
  std::vector<std::string> questions;
};

TEST_F(FarnTest, MenuChoicesHandOverWithTheirMessages) {
  const struct {
    const char* keys;
    const char* caller;
    const char* target;
    const char* row_24;
  } cases[] = {
      {"M", "KELD0702", "MENU0702", "Loading master menu. Please wait ..."},
      {"{ESC}", "WINQ0702", "WINQ0702", "Returning to the calling program. Please wait ..."},
      {"{F10}", "KELD0702", "KELD0702", "Returning to the calling program. Please wait ..."},
      {"6", "KELD0702", "KELD0702", "Returning to the calling program. Please wait ..."},
      {"{PGUP}", "WINQ0702", "WINQ0702", "Returning to the calling program. Please wait ..."},
      // An entry code, or a program that is not here, names no way back.
      {"{ESC}", "PIXO0702", "MENU0702", "Returning to the calling program. Please wait ..."},
      {"{ESC}", "LURF0702", "MENU0702", "Returning to the calling program. Please wait ..."},
      // Nor FARN itself, as the viewer of a grid on the screen hands back.
      {"{ESC}", "FARN0702", "MENU0702", "Returning to the calling program. Please wait ..."},
      {"6", "FARN0702", "MENU0702", "Returning to the calling program. Please wait ..."},
  };
  for (const auto& c : cases) {
    block = default_short_block();
    block.USER_LEVEL = "8";
    block.CALLER_NAME = c.caller;
    const dos::Ending ending = run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.keys << " " << ending.failure;
    EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kChain) << c.keys;
    EXPECT_EQ(ending.hand_over.target, c.target) << c.keys << " from " << c.caller;
    const SharedBlock b = handed(ending);
    EXPECT_EQ(b.CALLER_NAME, "FARN0702") << c.keys;
    EXPECT_EQ(b.MENU_REQUEST, std::string(c.keys) == "M" ? "ZANTRAVE" : "") << c.keys;
    EXPECT_EQ(trim_text(tm.row_text(24)), c.row_24) << c.keys;
  }
}

TEST_F(FarnTest, MenuAsTheUserSeesIt) {
  keep_pages();
  ASSERT_EQ(run("{ESC}").kind, dos::Ending::Kind::kHandOver);
  test::expect_golden("farn_menu.txt", pages["menu"]);
}

TEST_F(FarnTest, AUserWithoutTheRightNeverSeesTheMenu) {
  block.USER_LEVEL = "5";
  keep_pages();
  const dos::Ending ending = run("{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_EQ(pages.count("menu"), 0u);
}

// The four pages of each personalisation, drawn from the stored layouts, in
// English and in a Canadian installation (the French flag on page 4; the
// invoice's amount written over it).
TEST_F(FarnTest, PagesOfBothPersonalisations) {
  store_layouts({&receipt, &invoice});
  const struct {
    const char* job;
    const char* country;
    const char* golden;
  } cases[] = {
      {"4", "U", "farn_receipt_pages.txt"},
      {"5", "U", "farn_invoice_pages.txt"},
      {"4", "C", "farn_receipt_pages_canada.txt"},
      {"5", "C", "farn_invoice_pages_canada.txt"},
  };
  for (const auto& c : cases) {
    block = default_short_block();
    block.USER_LEVEL = "9";
    block.CALLER_NAME = "MENU0702";
    block.COUNTRY_CODE = c.country;
    pages.clear();
    keep_pages();
    const std::string before = sysparam();
    ASSERT_EQ(run(std::string(c.job) + "{PGDN}{PGDN}{PGDN}{ESC}N{ESC}").kind, dos::Ending::Kind::kHandOver) << c.golden;
    test::expect_golden(c.golden, pages_text());
    EXPECT_EQ(sysparam(), before) << "N to the save leaves the file as it was";
  }
}

TEST_F(FarnTest, LeavingWithoutSavingLeavesTheFileByteForByte) {
  store_layouts({&receipt, &invoice});
  const std::string before = sysparam();
  // Esc on page 2, after an edit, on page 1, on the form's length and on a
  // header line's text: straight to the save question.
  for (const char* keys : {"5{PGDN}{ESC}N{ESC}", "4{PGDN}12{ENTER}{ESC}N{ESC}", "4{ESC}N{ESC}",
                           "5{PGDN}{PGDN}{PGDN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ESC}N{ESC}",
                           "5{PGDN}{PGDN}{PGDN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{ENTER}{ENTER}X{ESC}N{ESC}"}) {
    ASSERT_EQ(run(keys).kind, dos::Ending::Kind::kHandOver) << keys;
    EXPECT_EQ(sysparam(), before) << keys;
  }
}

// Every rule met on the way: a negative column and line refused, separator
// 5 stored and shown as "nothing", FORM_LINES 0 refused while detail lines
// are limited, FORM_CPI 15 refused, ten million refused as the amount.
TEST_F(FarnTest, TheSaveStoresExactlyWhatWasTyped) {
  store_layouts({&receipt, &invoice});
  block.COUNTRY_CODE = "C";
  const std::string before = sysparam();
  keep_pages();
  const std::string keys =
      "5"
      "2{ENTER}5{ENTER}{PGDN}"                             // page 1: Company Name at 2, 5
      "-3{ENTER}3{ENTER}-5{ENTER}40{ENTER}{PGDN}"          // page 2: Customer Code at 3, 40
      "7{ENTER}{END}5Y"                                    // page 3: Product Code at 7, separator 5
      "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}"                     // page 4: to the form's length
      "{TAB}0{ENTER}30{ENTER}{TAB}15{ENTER}{TAB}17{ENTER}"  // 0 lines and 15 cpi refused
      "{TAB}SEE YOU SOON{ENTER}{ENTER}"                    // the two messages
      "{TAB}OPEN SUNDAYS{ENTER}Y{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"  // header lines
      "Y3YY"                                               // signature, copies, automatic, French
      "{TAB}10000000{ENTER}{TAB}2500.5{ENTER}Y"            // the amount, page 4 correct
      "Y{ESC}";                                            // saved
  const int beeps_before = tm.screen.beeps();
  const dos::Ending ending = run(keys);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(tm.screen.beeps() - beeps_before, 3) << "-3, -5 and ten million";

  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find("Form detail to be separated by nothing\n"), std::string::npos) << questions[0];

  FormLayout want = invoice;
  want.OTHER_FORM_CPI = receipt.FORM_CPI;
  want.heading[0].line = 2;
  want.heading[0].column = 5;
  want.heading[14].line = 3;
  want.heading[14].column = 40;
  want.detail[0].column = 7;
  want.DETAIL_SEPARATOR = 5;
  want.FORM_LINES = 30;
  want.FORM_CPI = 17;
  want.GENERAL_MESSAGE_1 = "SEE YOU SOON";
  want.HEADER_LINE[0] = "OPEN SUNDAYS";
  want.HEADER_EXPAND[0] = "Y";
  want.SIGNATURE_LINE = "Y";
  want.COPIES = 3;
  want.AUTO_PRINT = "Y";
  want.PRINT_FRENCH = "Y";
  want.AUTO_PRINT_AMOUNT = 2500.5;
  const auto records = forms::layout_records(want);
  const std::string after = sysparam();
  ASSERT_EQ(after.size(), before.size());
  // As the dump tool shows the file: only the typed values changed.
  const std::vector<std::string> dumped_before = lines_of(dump::dump_file("SYSPARAM.RND", before));
  const std::vector<std::string> dumped_after = lines_of(dump::dump_file("SYSPARAM.RND", after));
  ASSERT_EQ(dumped_after.size(), dumped_before.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < dumped_after.size(); ++i)
    if (dumped_after[i] != dumped_before[i]) changed.push_back(dumped_after[i]);
  EXPECT_EQ(changed, (std::vector<std::string>{
                         "HEAD_POSITIONS_1(1) = 2", "HEAD_POSITIONS_1(2) = 5", "HEAD_POSITIONS_2(1) = 3",
                         "HEAD_POSITIONS_2(2) = 40", "DETAIL_COLUMNS(1) = 7", "DETAIL_SEPARATOR = 5",
                         "FORM_LINES = 30", "FORM_CPI = 17", "GENERAL_MESSAGE_1 = \"SEE YOU SOON                       \"",
                         "HEADER_LINE_1 = \"OPEN SUNDAYS                       \"", "HEADER_EXPAND_1 = \"Y\"",
                         "SIGNATURE_LINE = \"Y\"", "AUTO_PRINT_AMOUNT = 2500.5", "COPIES = 3", "AUTO_PRINT = \"Y\"",
                         "PRINT_FRENCH = \"Y\""}));
  for (int n = 1; n <= 170; ++n) {
    if (n >= 150 && n <= 158) {
      const dos::Record& r = records[static_cast<size_t>(n - 150)];
      EXPECT_EQ(record(after, n), r.bytes()) << "record " << n;
    } else {
      EXPECT_EQ(record(after, n), record(before, n)) << "record " << n;
    }
  }
}

// The standard forms from the menu: the 40-column receipt saved on Y, an
// invoice whose set-up is declined left as it was; the menu comes back.
TEST_F(FarnTest, StandardFormsFromTheMenu) {
  store_layouts({});
  const std::string before = sysparam();
  ASSERT_EQ(run("3NN2YYY{ESC}").kind, dos::Ending::Kind::kHandOver);
  const auto records = forms::layout_records(receipt);
  const std::string after = sysparam();
  for (int n = 1; n <= 170; ++n) {
    if (n >= 130 && n <= 138) {
      EXPECT_EQ(record(after, n), records[static_cast<size_t>(n - 130)].bytes()) << "record " << n;
    } else {
      EXPECT_EQ(record(after, n), record(before, n)) << "record " << n;
    }
  }
}

// The rules between the items: a heading column typed on line 0 is kept;
// PgUp on page 2 goes back to page 1; a first detail line of 0 is not
// passed with Enter or Down; limited detail lines clear the lines between
// receipts and make the form's length required; the receipt has no amount.
TEST_F(FarnTest, LimitedDetailLinesRequireAFormLength) {
  store_layouts({&receipt, &invoice});
  int page_1_drawn = 0;
  tm.keys.on_read([&] {
    if (tm.row_text(3).find("Page 1") != std::string::npos && tm.row_text(7).find("***") != std::string::npos)
      ++page_1_drawn;
  });
  const std::string keys =
      "4{ENTER}9{ENTER}{PGDN}{PGUP}{PGDN}{PGDN}"                // column 9 on line 0; page 2 and back
      "{END}{UP}{UP}{TAB}0{ENTER}{TAB}0{DOWN}{TAB}14{ENTER}"    // first detail line: 0 refused
      "{TAB}8{ENTER}{ENTER}Y"                                   // eight detail lines
      "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}44{ENTER}{ENTER}"   // a length is required now
      "{END}YY{ESC}";                                           // no amount: page 4 ends
  ASSERT_EQ(run(keys).kind, dos::Ending::Kind::kHandOver);
  EXPECT_GE(page_1_drawn, 2) << "page 1 came back";
  FormLayout want = receipt;
  want.heading[0].column = 9;
  want.FIRST_DETAIL_LINE = 14;
  want.MAX_DETAIL_LINES = 8;
  want.LINES_BETWEEN_RECEIPTS = 0;
  want.FORM_LINES = 44;
  const auto records = forms::layout_records(want);
  const std::string after = sysparam();
  for (int n = 130; n <= 138; ++n)
    EXPECT_EQ(record(after, n), records[static_cast<size_t>(n - 130)].bytes()) << "record " << n;
}

// Detail lines of 0 make the form variable in length and let the lines
// between receipts be typed; outside Canada and with no receipt form set up
// page 4 asks neither the French flag nor the amount, which keep their
// stored values.
TEST_F(FarnTest, AVariableLengthFormTakesLinesBetweenReceipts) {
  invoice.PRINT_FRENCH = "Y";
  store_layouts({&invoice});
  const std::string keys =
      "5{PGDN}{PGDN}{END}{UP}{TAB}0{ENTER}{ENTER}Y"              // no limit on detail lines
      "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"                    // the pitch only
      "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"
      "{TAB}9{ENTER}{ENTER}YY{ESC}";                             // paper cut, then the end of page 4
  ASSERT_EQ(run(keys).kind, dos::Ending::Kind::kHandOver);
  FormLayout want = invoice;
  want.MAX_DETAIL_LINES = 0;
  want.FORM_LINES = 0;
  want.LINES_BETWEEN_RECEIPTS = 9;
  const auto records = forms::layout_records(want);
  const std::string after = sysparam();
  for (int n = 150; n <= 158; ++n)
    EXPECT_EQ(record(after, n), records[static_cast<size_t>(n - 150)].bytes()) << "record " << n;
}

// A receipt never saved reads its messages as zero bytes; saved after an
// edit they are blanks, so nothing prints where they stand.
TEST_F(FarnTest, ANeverSavedReceiptSavesBlankMessages) {
  store_layouts({&invoice});
  ASSERT_EQ(run("4{PGDN}{PGDN}{PGDN}{TAB}12{ENTER}{ESC}Y{ESC}").kind, dos::Ending::Kind::kHandOver);
  const std::string after = sysparam();
  EXPECT_EQ(record(after, 133), std::string(73, ' '));
  EXPECT_EQ(record(after, 134), std::string(73, ' '));
  EXPECT_EQ(record(after, 132).substr(20, 2), std::string("\x0c\x00", 2)) << "the payment column typed";
}

// A save killed at any moment it changes a file leaves the form's layout
// as it was or as saved, never a mix of old and new records: the receipt
// personalised, and set up as the standard receipt, over a store where it
// was never saved (all nine records change).
TEST_F(FarnTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewLayout) {
  for (const char* keys : {"4{PGDN}{PGDN}{PGDN}{TAB}12{ENTER}{ESC}Y{ESC}", "2YYY{ESC}"}) {
    SCOPED_TRACE(keys);
    std::string before, after;
    const auto prepare = [&] {
      store_layouts({&invoice});
      before = sysparam();
    };
    const auto save = [&] {
      run(keys);
      return 0;
    };
    const int changes = test::for_each_kill_point(prepare, save, [&](int kill) {
      if (kill == 0) {
        after = sysparam();
        ASSERT_NE(after, before);
      }
      EXPECT_TRUE(sysparam() == before || sysparam() == after) << "killed before change " << kill;
    });
    EXPECT_GT(changes, 0);
  }
}

// Three stations saving layouts over one SYSPARAM, two the receipt (set up
// as the standard one, or personalised) and one the invoice (set up or
// personalised), each save killed before a change picked at random (or let
// run to its end) and the next started. After every kill the station reads
// SYSPARAM whole under its lock: of its length, the records of no layout as
// they were, and each form's nine records as before any save or as one of
// its saves left them alone; never a part of a save, nor a file a station
// cannot read.
TEST_F(FarnTest, SeveralStationsKilledAtRandomLeaveEachFormsLayoutWhole) {
  struct Job {
    int first_record;
    std::string keys[2];
  };
  const Job jobs[] = {
      {130 + receipt.offset, {"2YYY{ESC}", "4{PGDN}{PGDN}{PGDN}{TAB}12{ENTER}{ESC}Y{ESC}"}},
      {130 + invoice.offset, {"3YYY{ESC}", "5{PGDN}{PGDN}{PGDN}{TAB}12{ENTER}{ESC}Y{ESC}"}},
  };
  const size_t stations_job[] = {0, 0, 1};
  store_layouts({&invoice});
  tm.files.close_all();
  const std::string before = sysparam();
  const auto save = [&](const Job& job, int variant) {
    run(job.keys[variant]);
    tm.files.close_all();
    return 0;
  };
  const auto layout_of = [](const std::string& file, const Job& job) {
    return file.substr(static_cast<size_t>(job.first_record - 1) * 73, static_cast<size_t>(sysparam::kLayoutRecordCount) * 73);
  };
  // The layouts each form can hold: the one before any save, and what each
  // save leaves over any of them (a personalisation edits the layout it
  // finds, which another station may have saved), each save run alone.
  std::vector<std::set<std::string>> saved(std::size(jobs));
  int most_changes = 0;
  for (size_t j = 0; j < std::size(jobs); ++j) {
    saved[j].insert(layout_of(before, jobs[j]));
    for (size_t known = 0; known != saved[j].size() && saved[j].size() < 20;) {
      known = saved[j].size();
      const std::set<std::string> so_far = saved[j];
      for (const std::string& found : so_far) {
        for (int variant = 0; variant < 2; ++variant) {
          std::string start = before;
          start.replace(static_cast<size_t>(jobs[j].first_record - 1) * 73, found.size(), found);
          tm.folder.write("SYSPARAM.RND", start);
          most_changes = std::max(most_changes, test::run_killed_at(0, [&] { return save(jobs[j], variant); }).changes);
          ASSERT_EQ(sysparam().size(), before.size());
          saved[j].insert(layout_of(sysparam(), jobs[j]));
        }
      }
    }
    ASSERT_GE(saved[j].size(), 3u) << "job " << j << "'s saves change its layout";
  }
  ASSERT_GT(most_changes, 0);
  tm.folder.write("SYSPARAM.RND", before);

  // What a station finds after a kill: "" when it is whole.
  const auto fault_in = [&](const std::string& now) -> std::string {
    if (now.size() != before.size()) return std::to_string(now.size()) + " bytes";
    for (int n : {1, 129, 139, 149, 159, 170})
      if (record(now, n) != record(before, n)) return "record " + std::to_string(n) + " of no layout changed";
    for (size_t j = 0; j < std::size(jobs); ++j) {
      if (saved[j].count(layout_of(now, jobs[j])) == 0)
        return "form " + std::to_string(j) + "'s layout is no save of it";
    }
    return "";
  };
  // A station: its saves, each killed before a change picked at random
  // (one past its changes lets it end), then SYSPARAM checked. Answers how
  // many kills left a fault, 100 when it could not read the file.
  const auto station = [&](size_t job, unsigned seed) {
    std::mt19937 random(seed);
    test::Station reader(tm.folder.path());
    reader.files().open(1, "SYSPARAM.RND", dos::FileMode::kBinary);
    int faults = 0;
    for (int round = 0; round < 30; ++round) {
      const int kill_at = 1 + static_cast<int>(random() % static_cast<unsigned>(most_changes + 1));
      if (!test::run_killed_at(kill_at, [&] { return save(jobs[job], round % 2); }).killed) continue;
      std::string now;
      for (int tries = 0; tries < 100000 && now.empty(); ++tries) {
        try {
          reader.files().lock(1);
          now = reader.files().get_bytes(1, 1, static_cast<int>(reader.files().lof(1)));
          reader.files().unlock(1);
        } catch (const dos::Error& e) {
          if (e.number() != dos::kPermissionDenied) return 100;
        }
      }
      faults += !fault_in(now).empty();
    }
    return std::min(faults, 99);
  };
  std::vector<std::function<int()>> stations;
  for (size_t s = 0; s < std::size(stations_job); ++s)
    stations.push_back([&, s] { return station(stations_job[s], 2027 + static_cast<unsigned>(s)); });
  for (const int faults : test::run_in_processes(stations)) EXPECT_EQ(faults, 0) << "kills that left a fault";
  EXPECT_EQ(fault_in(sysparam()), "");
}

// Another station holds SYSPARAM locked at the save: twenty silent seconds,
// then the question; N starts the top program with the layout unchanged.
TEST_F(FarnTest, ALockedSystemFileAtTheSaveWaitsThenAsks) {
  store_layouts({&receipt, &invoice});
  const std::string before = sysparam();
  block.FILE_WAIT_SECONDS = 0;
  test::Station other(tm.folder.path());
  std::string question;
  double asked_at = 0, started = 0;
  tm.keys.on_read([&] {
    if (started == 0 && tm.row_text(25).find("save changes") != std::string::npos) {
      other.files().open(1, "SYSPARAM.RND", dos::FileMode::kRandom, 73);
      other.files().lock(1);
      started = tm.clock.seconds_since_midnight();
    }
    if (question.empty() && tm.row_text(25).find("wait?") != std::string::npos) {
      question = trim_text(tm.row_text(25));
      asked_at = tm.clock.seconds_since_midnight();
    }
  });
  const dos::Ending ending = run("5{ESC}YN");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_EQ(question, "Permission denied in line 41120. Do you wish to wait?");
  EXPECT_GE(asked_at - started, 20);
  EXPECT_EQ(sysparam(), before);
}

// --- the form layout grid ---------------------------------------------------

TEST(FormLayoutGrid, LinesOfTheGrid) {
  const struct {
    int line, columns, lines;
    const char* want;
  } cases[] = {
      {1, 12, 3, "123456789112"},
      {2, 12, 3, "2   :    0  "},
      {3, 12, 3, "3   :    :  "},
      {10, 20, 20, "10..:....:....:....:"},
      {11, 20, 20, "1   :    :    :    :"},
      {4, 10, 4, "4...:....:"},  // the last line is dotted too
      {5, 6, 9, "5...:."},
      {1, 16, 1, "1234567891123416"},
      {2, 16, 2, "2   :    0    5 "},
      {150, 5, 150, "150.:"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::grid_line(c.line, c.columns, c.lines), c.want) << c.line;
  // From column 100 every fifth column reads its number downwards.
  for (int c : {100, 105, 185, 250}) {
    const std::string number = std::to_string(c);
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(forms::grid_line(n, 250, 150)[static_cast<size_t>(c - 1)], number[static_cast<size_t>(n - 1)]) << c;
  }
}

class FarnGridTest : public FarnTest {
 protected:
  FarnGridTest() {
    set_form_printer(block, FORM_REPORTS, {PRN_EPSON, 1});  // an Epson on LPT1
    block.PAGE_LENGTH = 66;
  }
  // The menu's grid job with its answers, the "Ready" prompt passed, then
  // back_keys at the menu.
  // The grid's body polls the keyboard, so the Esc that leaves the menu
  // afterwards is typed only once the menu is back. react runs first on
  // every read.
  void leave_the_menu_after_the_grid(std::function<void()> react = [] {}) {
    tm.keys.on_read([this, react] {
      react();
      if (tm.row_text(23).find("Ready ") != std::string::npos) ready_seen_ = true;
      if (ready_seen_ && !left_ && tm.row_text(19).find("desired action") != std::string::npos) {
        left_ = true;
        tm.keys.type("{ESC}");
      }
    });
  }
  bool ready_seen_ = false, left_ = false;

  static std::string grid_keys(int columns, int lines, int pitch, const std::string& after_ready = "",
                               const std::string& back_keys = "", const std::string& at_ready = "") {
    const bool unusual = lines > 68 || columns > 132;
    return "1Y{TAB}" + std::to_string(columns) + "{ENTER}{TAB}" + std::to_string(lines) + "{ENTER}{TAB}" +
           std::to_string(pitch) + "{ENTER}" + (unusual ? "Y" : "") + "Y" + at_ready + "{SPACE}" + after_ready + back_keys;
  }
  static std::string grid_golden(const std::string& name) {
    return test::read_host_file(test::golden_path(name).string());
  }
  std::string printed(const char* device = "LPT1") const { return test::printed_text(tm.devices.bytes(device)); }
};

TEST_F(FarnGridTest, GridsAtEachPitch) {
  const struct {
    int columns, lines, pitch;
    const char* golden;
  } cases[] = {
      {12, 3, 10, "farn_grid_12x3_10cpi.txt"},
      {20, 12, 12, "farn_grid_20x12_12cpi.txt"},
      {250, 150, 17, "farn_grid_250x150_17cpi.txt"},
  };
  for (const auto& c : cases) {
    const size_t before = tm.devices.bytes("LPT1").size();
    ready_seen_ = left_ = false;
    block.CALLER_NAME = "MENU0702";
    leave_the_menu_after_the_grid();
    const dos::Ending ending = run(grid_keys(c.columns, c.lines, c.pitch));
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.golden << " " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702") << "back at the menu after the grid, then Esc";
    test::expect_golden(c.golden, test::printed_text(tm.devices.bytes("LPT1").substr(before)));
  }
}

// The grid goes where the "Ready" prompt sends it: a serial port, or the
// screen-report file, shown by the viewer, which comes back to FARN.
TEST_F(FarnGridTest, GridGoesToTheDestinationOfTheReadyPrompt) {
  // F9 at the prompt: the same printer, its report settings kept, the port
  // switched to COM1 (item E of the port list), the settings saved.
  const std::string to_com1 = "{F9}{ENTER}{ENTER}{ENTER}YE{ENTER}{ENTER}";
  const dos::Ending to_port = run(grid_keys(12, 3, 10, "", "{ESC}", to_com1));
  ASSERT_EQ(to_port.kind, dos::Ending::Kind::kHandOver) << to_port.failure;
  EXPECT_EQ(printed("COM1"), grid_golden("farn_grid_12x3_10cpi.txt"));
  EXPECT_EQ(tm.devices.bytes("LPT1"), "");

  set_form_printer(block, FORM_REPORTS, {PRN_SCREEN, 1});
  const dos::Ending ending = run(grid_keys(12, 3, 10, "", ""));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MOTZ0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "FARN0702");
  EXPECT_EQ(test::printed_text(tm.folder.read("SCREEN.REP")), grid_golden("farn_grid_12x3_10cpi.txt"));
}

TEST_F(FarnGridTest, EscStopsTheBodyAtOnceAndEndsTheJob) {
  std::string polls;
  for (int k = 0; k < 25; ++k) polls += "{NONE}";
  leave_the_menu_after_the_grid();
  ASSERT_EQ(run(grid_keys(20, 12, 12, polls + "{ESC}")).kind, dos::Ending::Kind::kHandOver);
  test::expect_golden("farn_grid_cancelled.txt", printed());
}

TEST_F(FarnGridTest, OutOfPaperAnsweredYesSendsEveryCharacterOnce) {
  tm.devices.fail_writes("LPT1", 27, 1, 100);
  std::string question;
  leave_the_menu_after_the_grid([&] {
    if (question.empty() && tm.row_text(25).find("Out of paper") != std::string::npos) {
      question = trim_text(tm.row_text(25));
      tm.keys.type("Y");
    }
  });
  ASSERT_EQ(run(grid_keys(20, 12, 12)).kind, dos::Ending::Kind::kHandOver);
  EXPECT_EQ(question, "Out of paper in line 42030. Do you wish to wait?");
  EXPECT_EQ(printed(), grid_golden("farn_grid_20x12_12cpi.txt"));
}

// The paper runs out at one write of the grid, early, amid it or at its
// end, on the LaserJet 4 (its reset at the start and the end of the job) and
// on the ESC/POS printer (its opening lines): Y at the question tries the
// statement again, and the printer gets the grid exactly as without it.
TEST_F(FarnGridTest, OutOfPaperAtAnyWriteLeavesTheGridAsWithout) {
  int asked = 0;
  leave_the_menu_after_the_grid([&] {
    const std::string row = tm.row_text(25);
    if (row.find("Do you wish to wait?") != std::string::npos) {
      ++asked;
      tm.keys.type("Y");
    } else if (row.find("Press <space> to continue, <Esc> to cancel.") != std::string::npos) {
      ++asked;  // the printer library's, while it opens the printer
      tm.keys.type(" ");
    }
  });
  for (const int16_t type : {PRN_HP_LASERJET4, PRN_EPSON_ESCPOS}) {
    set_form_printer(block, FORM_REPORTS, {type, 1});
    const auto grid = [&] {
      ready_seen_ = left_ = false;
      const size_t before = tm.devices.bytes("LPT1").size();
      const dos::Ending ending = run(grid_keys(12, 3, 12));
      EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
      return tm.devices.bytes("LPT1").substr(before);
    };
    const std::string clean = grid();
    ASSERT_FALSE(clean.empty());
    for (int k = 0; k < 100000; k += k < 20 ? 1 : 1 + k / 8) {
      SCOPED_TRACE("printer " + std::to_string(type) + ", paper out at write " + std::to_string(k));
      tm.devices.fail_writes("LPT1", dos::kOutOfPaper, 1, k);
      asked = 0;
      const std::string printed_now = grid();
      if (asked == 0) break;  // past the job's last write
      ASSERT_EQ(asked, 1);
      ASSERT_EQ(test::printed_text(printed_now), test::printed_text(clean));
    }
    tm.devices.fail_writes("LPT1", dos::kOutOfPaper, 0);
  }
}

TEST_F(FarnGridTest, ColumnsOutOfBoundsStartTheQuestionsAgain) {
  int asked = 0;
  tm.keys.on_read([&] {
    if (tm.row_text(8).find("continue (y/n)?") != std::string::npos && tm.row_text(8).find("Yes") == std::string::npos &&
        tm.row_text(10).find("columns") == std::string::npos)
      ++asked;
  });
  const dos::Ending ending = run("1Y{TAB}0{ENTER}Y{TAB}251{ENTER}Y{TAB}12{ENTER}{TAB}151{ENTER}N{ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(asked, 4);
  EXPECT_TRUE(tm.devices.opens().empty());
}

}  // namespace
}  // namespace orv
