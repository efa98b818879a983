// The numbered statements of the printer output library (61000-61999), the
// line numbers its messages and the program's handler show. SPREADY's own
// handler tells the port test, the screen-report file and the hand-overs by
// them.
#pragma once

namespace orv::print_statements {

// SPREADY
inline constexpr int kOpenDestination = 61010;   // channel 99 opened on the port for a job
inline constexpr int kPrinterReset = 61020;      // type 6 and type 8 start-of-job bytes
inline constexpr int kOpenScreenReport = 61030;  // SCREEN.REP opened as channel 99
inline constexpr int kPortTest = 61040;          // the port window's test open
inline constexpr int kSpoolBatchTest = 61050;    // the spool batch file looked at (free file number)
inline constexpr int kSpoolBatchRun = 61060;     // the spool batch file run through the interpreter
inline constexpr int kHandOver = 61070;          // CHAIN MENU after Esc at the prompt
inline constexpr int kTestPageOpen = 61100;      // the test page's open
inline constexpr int kTestPageLine = 61110;      // test page line n is 61110 + n

// The job routines
inline constexpr int kSpspool = 61500;
inline constexpr int kJobEndClose = 61505;       // channel 99 closed at the job's end
inline constexpr int kSptitle = 61510;
inline constexpr int kSptofLine = 61520;
inline constexpr int kReportCondensed = 61530;   // CONDENSED_ON / CONDENSED_OFF of a wide report

}  // namespace orv::print_statements
