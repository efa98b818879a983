// HULV, the layaway, rental and transactions detail reports. The entry code
// MENU starts it with chooses the kind: QUAM the layaway report, RYDO the
// rental report, any other the transactions detail report. One report per
// start: the selection form (the shared fields, the report type and the
// cost-and-margin answer), "Are the above correct", one pass over PSBDY
// printing a detail block per picked transaction (or, for the summary of
// outstanding layaways or rentals, one line each) and the report totals,
// then the hand-over to MOTZ (screen report) or MENU; with no
// representatives set up, to VOSK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/print_output.h"
#include "printing/report_line.h"
#include "reports/hulv/hulv_report.h"
#include "reports/selection/report_selection.h"
#include "shared/basic/formula.h"
#include "utilities/frame.h"

namespace orv {

// The statement numbers of HULV's own steps.
inline constexpr int kHulvOpenTenderFileStatement = 1010;
inline constexpr int kHulvReadTenderFileStatement = 1020;
inline constexpr int kOpenCashCustomerFileStatement = 1030;

class Hulv : public ProgramFrame {
 public:
  // password_key: the key of the stored clerk passwords.
  Hulv(dos::Machine& machine, SharedBlock& block, std::string password_key = std::string(kDefaultPasswordKey));

  // What a run left behind, for the program's tests.
  bool LAYAWAY_REPORT = false;
  bool RENTAL_REPORT = false;
  int16_t REPORT_TYPE = 0;
  std::string COST_AND_MARGIN;
  const ReportSelection& selection() const { return selection_; }
  const TenderList& tenders() const { return tenders_; }
  const HulvTotals& totals() const { return totals_; }
  const std::string& report_title() const { return REPORT_TITLE; }

 protected:
  void after_rights_check() override;
  void job() override;
  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override;

 private:
  void open_cash_customers();
  void form_loop();
  void run_field(int field);
  void report_type_field();
  void cost_and_margin_field();
  std::vector<std::string> report_type_options() const;
  void run_report();
  [[noreturn]] void leave();
  [[noreturn]] void no_representatives();

  PrintOutput print_output_;
  ReportSelection selection_;
  TenderList tenders_;
  HulvTotals totals_;
  std::string FORM_TITLE;
  std::string KIND_WORD;
  std::string REPORT_TITLE;
  int32_t BODY_RECORD_COUNT = 0;
  int16_t PSHDR_COUNT = 0;
  StoppedRemoval stopped_removal;
};

}  // namespace orv
