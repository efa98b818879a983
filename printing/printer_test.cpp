/*
 * Runs SPREADY from start to end with scripted keys and checks what it leaves behind: the way it
 * ended, the shared block, the screen rows, the ports opened and the files. A test usually gives a
 * form its printer and port with set_form_printer, plays a key string through spready and looks at
 * the Ending, which is either a return with channel 99 open or a hand-over to another program.
 * Hooks set with on_read look at the screen while a key is awaited, because prompts and messages
 * may be gone once the routine has ended. Many tests also check that no key is left over, which
 * shows that each wait took the keys meant for it.
 */
#include "printing/printer.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "printing/printing_test_support.h"
#include "printing/statement_numbers.h"
#include "shared/basic/print_template.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using dos::Ending;
namespace st = print_statements;

class ReadyTest : public test::PrintingTest {
 protected:
  // The kind of ending is tested before the hand-over in the two predicates that follow, because
  // the hand-over has a meaning only when the routine left by one.
  static bool returned(const Ending& e) { return e.kind == Ending::Kind::kReturned; }
  static bool chained_to(const Ending& e, const std::string& target) {
    return e.kind == Ending::Kind::kHandOver && e.hand_over.kind == dos::HandOver::Kind::kChain &&
           e.hand_over.target == target;
  }
  // RUN and CHAIN can name the same program, so the kind of hand-over is compared as well as the
  // target.
  static bool ran_top_program(const Ending& e) {
    return e.kind == Ending::Kind::kHandOver && e.hand_over.kind == dos::HandOver::Kind::kRun &&
           e.hand_over.target == "ORVANTIS";
  }
  std::string row(int r) const { return m.row_text(r); }
};

TEST_F(ReadyTest, TheReadyPromptGoesOnWithSpaceOrEnter) {
  for (const char* key : {" ", "{ENTER}"}) {
    // x and F1 come first to show that the prompt ignores them. If either ended the prompt, the
    // key after it would be left over and the last check would fail.
    const Ending e = spready(-1, 2, std::string("x{F1}") + key);
    ASSERT_TRUE(returned(e)) << e.failure;
    EXPECT_TRUE(m.files.is_open(kPrintChannel));
    EXPECT_EQ(block.PRINTER_TYPE, PRN_EPSON);
    EXPECT_EQ(block.PRINTER_PORT, "LPT1");
    EXPECT_EQ(block.CONDENSED_ON, "\x0f");
    EXPECT_EQ(m.keys.keys_left(), 0u);
  }
}

TEST_F(ReadyTest, ThePromptIsCentredOnItsRowAndBlankedOnLeaving) {
  std::string shown;
  m.keys.on_read([&] {
    // Keeps the screen of the first read only, so a later read cannot replace the picture of the
    // prompt.
    if (shown.empty()) shown = m.screen_text();
  });
  ASSERT_TRUE(returned(spready(-1, 1, " ")));
  // 59 characters from column 40 - 29.5, the half to the even column 10
  test::expect_golden("ready_prompt_epson.txt", shown);
  EXPECT_EQ(row(23), "");
}

TEST_F(ReadyTest, TheFormPicksItsPrinterAndPort) {
  set_form_printer(block, 3, {PRN_STAR_SP300, 2});
  // Mode -3 shows no prompt, so no keys are given.
  ASSERT_TRUE(returned(spready(-3, 3)));
  EXPECT_EQ(block.PRINTER_TYPE, PRN_STAR_SP300);
  EXPECT_EQ(block.PRINTER_PORT, "LPT2");
  EXPECT_EQ(block.CONDENSED_ON, "\x18\x1b@");
  // A single open: without the port window there is no trial of the port before the job.
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].name, "LPT2");
  // a form number below 2 is the report printer, written back
  for (int16_t form : {int16_t{0}, int16_t{-1}, int16_t{1}}) {
    ASSERT_TRUE(returned(spready(-3, form)));
    // SPREADY takes the form number by reference, so the caller sees 0 and -1 turned into 1.
    EXPECT_EQ(form_no, 1);
  }
}

TEST_F(ReadyTest, SerialPortsOpenWithTheJobsLineOptions) {
  // Port index 6 is COM2, as 5-8 stand for COM1-COM4.
  set_form_printer(block, 2, {PRN_EPSON, 6});
  ASSERT_TRUE(returned(spready(-3, 2)));
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].name, "COM2");
  EXPECT_EQ(m.devices.opens()[0].options, "9600,N,8,1,ASC,CS50000,DS50000,LF");
}

TEST_F(ReadyTest, APrinterGetsItsStartBytesWithoutPrompt) {
  struct Case {
    int16_t type;
    const char* bytes;
  };
  // The letters after ESC are written as hex too: in a single literal \x1b followed by E would be
  // read as one longer escape.
  const Case cases[] = {
      {PRN_EPSON_ESCPOS, "\x1b\x3d\x01\r\n\x1b\x7a\r\n"},
      {PRN_HP_LASERJET4, "\x1b\x45"},
      {PRN_HP_LASERJET2, ""},
      {PRN_EPSON, ""},
  };
  for (const Case& c : cases) {
    // The bytes sent pile up over the jobs of this loop, so the length beforehand marks where the
    // job's own bytes begin.
    const size_t before = sent().size();
    set_form_printer(block, 2, {c.type, 1});
    ASSERT_TRUE(returned(spready(-3, 2)));
    EXPECT_EQ(sent().substr(before), c.bytes) << "type " << c.type;
  }
}

TEST_F(ReadyTest, EscAtThePromptCancelsToTheMenu) {
  // Stands for a file the calling program has open; the hand-over must close it.
  m.files.open(7, "WORK.DAT", dos::FileMode::kRandom);
  const Ending e = spready(-1, 2, "{ESC}");
  ASSERT_TRUE(chained_to(e, "MENU0702")) << e.failure;
  // The message starts in column 22, index 21, and is 35 characters long.
  EXPECT_EQ(row(23).substr(21, 35), "Printing cancelled. Please wait ...");
  EXPECT_FALSE(m.files.is_open(7));
  // The hand-over carries the block as bytes, which must decode to the very block the routine
  // worked on.
  EXPECT_EQ(from_bytes(e.hand_over.block, BlockForm::kShort), block);
  // F10 does the same
  EXPECT_TRUE(chained_to(spready(-1, 2, "{F10}"), "MENU0702"));
}

TEST_F(ReadyTest, FrenchPromptAndCancel) {
  block.COUNTRY_CODE = "F";
  const Ending e = spready(-1, 2, "{NONE}{ESC}", 24);
  ASSERT_TRUE(chained_to(e, "MENU0702"));
  // Starts at index 21 like the English text although it is 42 characters long, so the column is
  // fixed and not worked out from the length. The row follows the 24 passed as the prompt row.
  EXPECT_EQ(row(24).substr(21, 42), "Impression annullee. Veuillez attender ...");
}

TEST_F(ReadyTest, AFormStoredAsUserDefinedPrintsWithTheBlocksStrings) {
  set_form_printer(block, 2, {kStoredUserDefined, 1});
  block.CONDENSED_ON = "<user condensed>";
  m.keys.on_read([&] { EXPECT_NE(row(23).find("Ready User Defined Printer."), std::string::npos); });
  ASSERT_TRUE(returned(spready(-1, 2, " ")));
  EXPECT_EQ(block.PRINTER_TYPE, PRN_USER_DEFINED);
  // The printer table refuses type 16, so the strings already in the block must come through
  // unchanged.
  EXPECT_EQ(block.CONDENSED_ON, "<user condensed>");
  // The entry is written back as used: the stored 99 has become 16.
  EXPECT_EQ(form_printer(block, 2), (FormPrinter{PRN_USER_DEFINED, 1}));
}

TEST_F(ReadyTest, AFormWithoutPrinterShowsNoTextAndKeepsItsEntry) {
  set_form_printer(block, 3, {0, 0});
  block.CONDENSED_ON = "kept";
  const std::string before = block.FORM_PRINTERS;
  // Type 0 has no name to show, so the row stays blank, yet the prompt still waits for its Space.
  m.keys.on_read([&] { EXPECT_EQ(row(23), ""); });
  ASSERT_TRUE(returned(spready(-1, 3, " ")));
  EXPECT_EQ(block.PRINTER_TYPE, 0);
  EXPECT_EQ(block.CONDENSED_ON, "kept");
  // Only the port differs from what was stored: 0 is read as 1 and written back that way.
  EXPECT_EQ(form_printer(block, 3), (FormPrinter{0, 1}));
  // Form 3 holds bytes 8-11, so these two checks cover the entries on both sides of it.
  EXPECT_EQ(block.FORM_PRINTERS.substr(0, 8), before.substr(0, 8));
  EXPECT_EQ(block.FORM_PRINTERS.substr(12), before.substr(12));
}

TEST_F(ReadyTest, ThePrintToScreenPrinterNeverPrompts) {
  set_form_printer(block, 1, {PRN_SCREEN, 1});
  block.PAGE_LENGTH = 66;
  // Mode -1 would normally prompt, but no key is given: the screen printer has to go straight on.
  ASSERT_TRUE(returned(spready(-1, 1)));
  EXPECT_EQ(block.SCREEN_REPORT, -1);
  EXPECT_EQ(block.PAGE_LENGTH, 32000);
  EXPECT_EQ(block.CONDENSED_ON, "");
  m.files.print(kPrintChannel, "REPORT");
  m.files.close(kPrintChannel);
  EXPECT_EQ(m.folder.read("SCREEN.REP"), "REPORT");
  // the next job on a printer has the printer's length and strings again
  set_form_printer(block, 1, {PRN_HP_LASERJET2, 1});
  ASSERT_TRUE(returned(spready(-3, 1)));
  EXPECT_EQ(block.SCREEN_REPORT, 0);
  // 60 is the LaserJet's own length. The 66 the block held before the screen report does not come
  // back.
  EXPECT_EQ(block.PAGE_LENGTH, 60);
  EXPECT_EQ(block.CONDENSED_ON, "\x1b&k2S\n");
}

TEST_F(ReadyTest, TheChangePrinterKeyNeedsANonZeroReadyMode) {
  // With mode 0 the prompt drops F9 and the Space after it goes on. Had the key opened the printer
  // list, the Space would not have ended the prompt.
  const Ending e = spready(0, 2, "{F9} ");
  ASSERT_TRUE(returned(e));
  EXPECT_EQ(m.keys.keys_left(), 0u);
  EXPECT_EQ(block.PRINTER_TYPE, PRN_EPSON);
}

TEST_F(ReadyTest, ChangingAFormsPrinterAtThePromptLastsInItsEntry) {
  // F9, Okidata (J), port COM1 (E), then the prompt again
  m.keys.on_read([&] {
    if (m.row_text(23).find("Okidata") != std::string::npos) SUCCEED();
  });
  // The lists are answered by letter, the letter's place being the item number: J is the 10th,
  // type 10, and E the 5th, port index 5 or COM1. The last Space answers the prompt, which comes
  // up again after a change.
  ASSERT_TRUE(returned(spready(-1, 2, "{F9}JE ")));
  EXPECT_EQ(block.PRINTER_TYPE, PRN_OKIDATA);
  EXPECT_EQ(block.PRINTER_PORT, "COM1");
  EXPECT_EQ(block.CONDENSED_ON, "\x1d");
  EXPECT_EQ(form_printer(block, 2), (FormPrinter{PRN_OKIDATA, 5}));
  // the port window tried the port with its own options, the job with the job's
  ASSERT_EQ(m.devices.opens().size(), 2u);
  EXPECT_EQ(m.devices.opens()[0].options, "9600,N,8,1,ASC,LF");
  EXPECT_EQ(m.devices.opens()[1].options, "9600,N,8,1,ASC,CS50000,DS50000,LF");
}

TEST_F(ReadyTest, UserDefinedIsRefusedOutsideSetUp) {
  // F9, User Defined (P) refused until Space, then No change (Q) and the
  // port it had (Esc)
  int refusals = 0;
  // The hook runs at each key read, so the count is the number of keys awaited while the refusal
  // stands: Enter, x and the Space that ends it.
  m.keys.on_read([&] {
    if (m.row_text(23).find("Set up in initialization") == std::string::npos) return;
    ++refusals;
    // 53 characters centred: from column 40 - 26.5, the half to 14
    EXPECT_EQ(row(23), std::string(13, ' ') + "Set up in initialization. Press <space> to continue.");
  });
  ASSERT_TRUE(returned(spready(-1, 2, "{F9}P{ENTER}x Q{ESC} ")));
  EXPECT_EQ(refusals, 3);  // Enter and x do not end the message
  EXPECT_EQ(block.PRINTER_TYPE, PRN_EPSON);
  EXPECT_EQ(m.keys.keys_left(), 0u);
}

TEST_F(ReadyTest, PrintToScreenChosenAtThePromptGoesOnAtOnce) {
  // O is the 15th item, Print to Screen. Nothing follows it, so neither a port window nor a second
  // prompt may ask for a key.
  ASSERT_TRUE(returned(spready(-1, 2, "{F9}O")));
  // SCREEN_REPORT and not PRINTER_TYPE tells where this job goes, since the type still names the
  // form's printer.
  EXPECT_EQ(block.SCREEN_REPORT, -1);
  EXPECT_EQ(block.PAGE_LENGTH, 32000);
  EXPECT_EQ(block.PRINTER_TYPE, PRN_EPSON);  // the entry keeps its printer
  EXPECT_EQ(form_printer(block, 2), (FormPrinter{PRN_EPSON, 1}));
  EXPECT_TRUE(m.folder.exists("SCREEN.REP"));
  EXPECT_TRUE(m.devices.opens().empty());
}

// The report settings window, reached by F9 at the report printer's prompt.
class ReportSettingsTest : public ReadyTest {
 protected:
  // F9, the printer by its letter, then keys for the window; the prompt's
  // Space at the end.
  Ending settings(char printer, const std::string& window_keys) {
    // Form 1 is the report printer, whose change leads on to the settings window. Starting from a
    // std::string matters: a char added to a bare literal would move its pointer and not append.
    return spready(-1, 1, std::string("{F9}") + printer + window_keys + " ");
  }
};

TEST_F(ReportSettingsTest, TheWindowAsItOpens) {
  block.WIDE_CONDENSED = -1;
  block.PAGE_LENGTH = 66;
  bool seen = false;
  m.keys.on_read([&] {
    // The flag limits the comparison to the first read in the window, before an answer has changed
    // it.
    if (!seen && m.row_text(17).find("condensed") != std::string::npos) {
      seen = true;
      test::expect_golden("report_settings_window.txt",
                          m.screen_text() + test::screen_area_attributes(m.screen, 14, 1, 24, 80));
    }
  });
  // H is type 8. The five Enters take the proposed answers to wide, length, port switch, test page
  // and save.
  ASSERT_TRUE(returned(settings('H', "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}")));
  EXPECT_TRUE(seen);
  // the window's place is given back as it was
  for (int r = 14; r <= 24; ++r) EXPECT_EQ(row(r), "") << r;
}

TEST_F(ReportSettingsTest, ThePageLengthTakesThreeToNinetyNine) {
  struct Case {
    char printer;
    const char* typed;  // after Tab clears the field
    int16_t length;
  };
  // In the first case 1, 2 and -5 are refused and the field asks again, so Tab clears it before
  // each new try until 3 is taken. An emptied field falls back on the printer's default: 66 for E
  // (Epson), 60 for H and B, the LaserJet 4 and the Canon.
  const Case cases[] = {
      {'E', "{TAB}1{ENTER}{TAB}2{ENTER}{TAB}-5{ENTER}{TAB}3{ENTER}", 3},
      {'E', "{TAB}99{ENTER}", 99},
      {'E', "{TAB}10{BKSP}{BKSP}{ENTER}", 66},  // empty: the type's default
      {'H', "{TAB}{ENTER}", 60},
      {'B', "{TAB}{ENTER}", 60},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a length left by the case before cannot pass for this one's.
    block.PAGE_LENGTH = 0;
    // The Enter in front passes the wide question; the three behind answer port switch, test page
    // and save.
    ASSERT_TRUE(returned(settings(c.printer, std::string("{ENTER}") + c.typed + "{ENTER}{ENTER}{ENTER}"))) << c.typed;
    EXPECT_EQ(block.PAGE_LENGTH, c.length) << c.typed;
    EXPECT_EQ(m.keys.keys_left(), 0u) << c.typed;
  }
  // 100 does not fit the field of two digits: 10 is typed
  block.PAGE_LENGTH = 66;
  ASSERT_TRUE(returned(settings('E', "{ENTER}{TAB}100{ENTER}{ENTER}{ENTER}{ENTER}")));
  EXPECT_EQ(block.PAGE_LENGTH, 10);
}

TEST_F(ReportSettingsTest, SavingTakesTheWideAnswerAndLength) {
  block.WIDE_CONDENSED = -1;
  // N and Y answer their questions without Enter, while the length needs one to end its field.
  ASSERT_TRUE(returned(settings('E', "N{TAB}44{ENTER}{ENTER}{ENTER}Y")));
  // The flag is -1 for yes and 0 for no.
  EXPECT_EQ(block.WIDE_CONDENSED, 0);
  EXPECT_EQ(block.PAGE_LENGTH, 44);
  EXPECT_EQ(block.PRINTER_TYPE, PRN_EPSON);
}

TEST_F(ReportSettingsTest, NotSavingRestoresPrinterPortAndStringsAfterAPortSwitch) {
  set_form_printer(block, 1, {PRN_HP_LASERJET2, 2});
  // A full copy taken before the run, to compare the length and the wide answer with afterwards.
  const SharedBlock before = block;
  // Okidata; wide, length; switch: Y, COM3 (G); no test; save: N
  bool port_window_seen = false;
  m.keys.on_read([&] {
    if (!port_window_seen && m.screen_text().find("Select Report Printer Port") != std::string::npos) {
      port_window_seen = true;
      test::expect_golden("report_port_window.txt", m.screen_text());
    }
  });
  // J picks Okidata, and YG switches to the 7th port, COM3. By the N at the end, printer, port and
  // length have all been changed, so there is something to restore in each.
  ASSERT_TRUE(returned(settings('J', "{ENTER}{TAB}20{ENTER}YG{ENTER}N")));
  EXPECT_TRUE(port_window_seen);
  EXPECT_EQ(block.PRINTER_TYPE, PRN_HP_LASERJET2);
  EXPECT_EQ(block.PRINTER_PORT, "LPT2");
  ControlStrings laser;
  ASSERT_TRUE(table_control_strings(PRN_HP_LASERJET2, laser));
  // The strings have to go back together with the type, or the job would send Okidata codes to the
  // LaserJet.
  EXPECT_EQ(block_control_strings(block), laser);
  EXPECT_EQ(block.PAGE_LENGTH, before.PAGE_LENGTH);
  EXPECT_EQ(block.WIDE_CONDENSED, before.WIDE_CONDENSED);
  EXPECT_EQ(form_printer(block, 1), (FormPrinter{PRN_HP_LASERJET2, 2}));
  // the switch tried COM3; the job went to LPT2
  ASSERT_EQ(m.devices.opens().size(), 2u);
  EXPECT_EQ(m.devices.opens()[0].name, "COM3");
  EXPECT_EQ(m.devices.opens()[1].name, "LPT2");
}

TEST_F(ReportSettingsTest, TheQuestionsAreVisitedByTheirKeys) {
  // End to the test question, Up to the port, Home to wide (N), Esc to save
  block.WIDE_CONDENSED = -1;
  // Moving between the questions must not count as answering them: the N typed after Home is the
  // only new answer, and Y then saves it.
  ASSERT_TRUE(returned(settings('E', "{END}{UP}{UP}{HOME}N{ESC}{ESC}Y")));
  EXPECT_EQ(block.WIDE_CONDENSED, 0);
  EXPECT_EQ(m.keys.keys_left(), 0u);
}

// Spool ports: the batch file redirects LPT1 and the job prints there.
class SpoolPortTest : public ReadyTest {};

TEST_F(SpoolPortTest, ALocalPrinterRunsItsBatchFileOnceAndLeavesNoOutput) {
  m.folder.write("LOCAL1.BAT", "NET USE LPT1: \\\\SERVER\\LASER\r\n");
  // Writes the output file that the command line's redirection would have made, so that its
  // removal can be checked.
  m.shell.on_run([&](std::string_view) { m.folder.write("PS.BAT", "output"); });
  m.files.open(1, "CALLER.DAT", dos::FileMode::kRandom);
  set_form_printer(block, 2, {PRN_EPSON, 1});
  // F9, Epson (E), Local Printer 1 (I), Space at the batch message, Space
  ASSERT_TRUE(returned(spready(-1, 2, "{F9}EI  ")));
  ASSERT_EQ(m.shell.lines().size(), 1u);
  EXPECT_EQ(m.shell.lines()[0], "LOCAL1.BAT > PS.BAT");
  EXPECT_FALSE(m.folder.exists("PS.BAT"));
  EXPECT_TRUE(m.files.is_open(1));  // the caller's file 1 stays open
  EXPECT_EQ(block.PRINTER_PORT, "LPT1");
  // The entry keeps spool index 9 while PRINTER_PORT says LPT1, so the index alone records that
  // the form prints through a spool port.
  EXPECT_EQ(form_printer(block, 2), (FormPrinter{PRN_EPSON, 9}));
  // Only the job opens the port; choosing a spool port makes no trial open, unlike COM1 in the
  // test of the change at the prompt.
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].name, "LPT1");
}

TEST_F(SpoolPortTest, AMissingOrEmptyBatchFileRunsNothingAndIsRemoved) {
  m.folder.write("NETWORK1.BAT", "");
  for (const char* port : {"J", "K"}) {  // LOCAL2.BAT missing, NETWORK1.BAT empty
    ASSERT_TRUE(returned(spready(-1, 2, std::string("{F9}E") + port + "  ")));
  }
  EXPECT_TRUE(m.shell.lines().empty());
  // This file was never there: looking for it must not leave an empty one behind.
  EXPECT_FALSE(m.folder.exists("LOCAL2.BAT"));
  EXPECT_FALSE(m.folder.exists("NETWORK1.BAT"));
}

TEST_F(SpoolPortTest, TheBatchMessageNamesTheFile) {
  std::string message;
  m.keys.on_read([&] {
    // Keeps the first match only, since the hook runs again at later reads.
    if (message.empty() && m.row_text(25).find("Execute") != std::string::npos) message = m.row_text(25);
  });
  // L is the 12th port, which has NETWORK2 as its batch file. The first Space answers the message,
  // the second the prompt.
  ASSERT_TRUE(returned(spready(-1, 2, "{F9}EL  ")));
  EXPECT_NE(message.find("Execute network spool command in NETWORK2.BAT."), std::string::npos) << message;
}

// Country code "B": the serial line options come from the port's own file.
class PortFileTest : public ReadyTest {
 protected:
  PortFileTest() {
    block.COUNTRY_CODE = "B";
    // Index 6 is COM2, hence the name COM2PORT.BAT in the tests of this class.
    set_form_printer(block, 2, {PRN_EPSON, 6});
  }
};

TEST_F(PortFileTest, TheFirstItemOfThePortFileGivesTheLineOptions) {
  // The first item ends at the comma, so only 2400 is taken; the rest of that line and the MODE
  // line play no part.
  m.folder.write("COM2PORT.BAT", "2400,N,8,1\r\nMODE COM2\r\n");
  ASSERT_TRUE(returned(spready(-3, 2)));
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].name, "COM2");
  EXPECT_EQ(m.devices.opens()[0].options, "2400,ASC,LF");
}

TEST_F(PortFileTest, APortFileThatIsNotLineOptionsEndsInTheErrorMessage) {
  struct Case {
    const char* content;  // nullptr: no file
    int error;
  };
  // A missing file fails at the open and an empty one at the read. The other three can be read,
  // but what they hold is refused as a name. The case without a file must stay first, because the
  // later ones write the file and nothing deletes it.
  const Case cases[] = {
      {nullptr, dos::kFileNotFound},
      {"", dos::kInputPastEnd},
      {"LPT1:\r\n", dos::kBadFileName},
      {"\"C:\\DATA\\PSCC.RND\"\r\n", dos::kBadFileName},
      {"FAST\r\n", dos::kBadFileName},
  };
  for (const Case& c : cases) {
    if (c.content != nullptr) m.folder.write("COM2PORT.BAT", c.content);
    std::string message;
    m.keys.on_read([&] {
      if (message.empty()) message = m.row_text(25);
    });
    // x must leave the error message standing; the Space then ends it and hands over.
    const Ending e = spready(-3, 2, "x ");
    ASSERT_TRUE(chained_to(e, "ORVANTIS")) << (c.content ? c.content : "no file");
    EXPECT_EQ(message, std::string(12, ' ') + print_using("Error code #### occured at line #####. ",
                                                            {int32_t{c.error}, int32_t{st::kOpenDestination}}) +
                           "Press <space> to continue.")
        << (c.content ? c.content : "no file");
    // The error comes before the port is reached, so no open may be recorded.
    EXPECT_TRUE(m.devices.opens().empty());
  }
}

// The routine's own error handler.
class ReadyHandlerTest : public ReadyTest {};

TEST_F(ReadyHandlerTest, OutOfPaperAtTheOpenIsReportedAndRetriedOnSpace) {
  // The failure hits one open only: the retry succeeds without being told to, and the failed try
  // is not among the recorded opens, which is why one is counted below.
  m.devices.fail_opens("LPT1", dos::kOutOfPaper);
  std::string message;
  m.keys.on_read([&] {
    if (message.empty()) message = m.row_text(25);
  });
  ASSERT_TRUE(returned(spready(-3, 2, "x ")));
  // 59 characters from column 40 - 29.5, the half to the even column 10
  EXPECT_EQ(message, std::string(9, ' ') + "Out of paper.  Press <space> to continue, <Esc> to cancel.");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(m.devices.opens().size(), 1u);
  // The error was dealt with by SPREADY's own handler and never reached the caller's.
  EXPECT_TRUE(caller.failures.empty());
}

TEST_F(ReadyHandlerTest, EscAfterADeviceErrorChainsToTheTopProgram) {
  const std::pair<int, const char*> errors[] = {{dos::kDeviceTimeout, "Device timeout. "},
                                                {dos::kDeviceFault, "Device fault. "},
                                                {dos::kOutOfPaper, "Out of paper. "},
                                                {dos::kDeviceUnavailable, "Device unavailable. "},
                                                {dos::kDiskNotReady, "Disk not ready. "}};
  for (auto [error, text] : errors) {
    // Set again on each pass, as a planned failure is used up by the open it hits.
    m.devices.fail_opens("LPT1", error);
    std::string message;
    m.keys.on_read([&] {
      if (message.empty()) message = m.row_text(25);
    });
    const Ending e = spready(-3, 2, "{ESC}");
    ASSERT_TRUE(chained_to(e, "ORVANTIS")) << text;
    // The error text ends in a space and this part begins with one, so two spaces stand between
    // them.
    EXPECT_NE(message.find(std::string(text) + " Press <space> to continue, <Esc> to cancel."), std::string::npos)
        << message;
    // The cancel message goes to the prompt row, 23, although the error was shown on row 25.
    EXPECT_EQ(row(23).substr(21), "Printing cancelled. Please wait ...");
  }
}

TEST_F(ReadyHandlerTest, AScreenReportHeldByAnotherStationIsWaitedForThenAsked) {
  auto other = m.second_station();
  other->files().open(1, "SCREEN.REP", dos::FileMode::kOutput);
  set_form_printer(block, 1, {PRN_SCREEN, 1});
  // A wait time of 0 is replaced by 5 seconds, which the block then keeps; the question may not
  // come before they have passed.
  block.FILE_WAIT_SECONDS = 0;
  const double start = m.clock.seconds_since_midnight();
  double asked_after = 0;
  std::string message;
  m.keys.on_read([&] {
    // Later reads are skipped, so the time recorded is that of the first question and not of the
    // key after x.
    if (!message.empty()) return;
    message = m.row_text(25);
    asked_after = m.clock.seconds_since_midnight() - start;
  });
  // x does not answer the question. N leaves by RUN, where the other error endings use CHAIN.
  const Ending e = spready(-1, 1, "xN");
  ASSERT_TRUE(ran_top_program(e)) << e.failure;
  EXPECT_EQ(block.FILE_WAIT_SECONDS, 5);
  EXPECT_GE(asked_after, 5.0);
  EXPECT_LT(asked_after, 6.0);
  EXPECT_EQ(message, std::string(14, ' ') + "Report to screen being used. Do you wish to wait?");
  EXPECT_EQ(m.screen.beeps(), 1);
}

TEST_F(ReadyHandlerTest, YesToTheWaitTriesAgainWithAFreshWindow) {
  auto other = m.second_station();
  other->files().open(1, "SCREEN.REP", dos::FileMode::kOutput);
  set_form_printer(block, 1, {PRN_SCREEN, 1});
  block.FILE_WAIT_SECONDS = 2;
  int asked = 0;
  m.keys.on_read([&] {
    // At the first question the file is still held, so the Y leads to a second full wait. The file
    // is let go during the second question, and the try after its Y succeeds.
    if (++asked == 2) other->files().close(1);
  });
  ASSERT_TRUE(returned(spready(-1, 1, "YY")));
  EXPECT_EQ(block.SCREEN_REPORT, -1);
  // One beep for each of the two questions.
  EXPECT_EQ(m.screen.beeps(), 2);
}

TEST_F(ReadyHandlerTest, AMissingMenuIsAnErrorThatEndsAtTheTopProgram) {
  // Without the menu program the CHAIN after Esc fails with a file-not-found error, raised at the
  // hand-over statement itself.
  m.files.kill("MENU0702.EXE");
  std::string message;
  // Takes every read, so the last one counts: the first is the prompt's, before there is an error
  // to show.
  m.keys.on_read([&] { message = m.row_text(25); });
  // Esc cancels at the prompt; the Space answers the error message and leads to the second
  // hand-over.
  const Ending e = spready(-1, 2, "{ESC} ");
  ASSERT_TRUE(chained_to(e, "ORVANTIS")) << e.failure;
  EXPECT_NE(message.find(print_using("Error code #### occured at line #####. ",
                                     {int32_t{dos::kFileNotFound}, int32_t{st::kHandOver}})),
            std::string::npos)
      << message;
}

}  // namespace
}  // namespace orv
