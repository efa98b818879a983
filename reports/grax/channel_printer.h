// The printing of a report on the printer port of the shared block alone:
// the job opens channel 99 on PRINTER_PORT (LPT1 when none is set) with no
// line wrap, titles are centred on the report's width and pages are filled
// with empty lines. It offers no "Ready" prompt, no choice of printer and no
// screen report.
#pragma once

#include "platform/file_table.h"
#include "reports/grax/report_printer.h"
#include "shared/shared_block.h"

namespace orv {

class ChannelPrinter : public ReportPrinter {
 public:
  ChannelPrinter(dos::FileTable& files, SharedBlock& block) : files_(files), block_(block) {}
  void SPSPOOL(int16_t JOB_START) override;
  void SPREADY(int16_t FORM_NO, int16_t PROMPT_ROW) override;
  void SPTITLE(const std::string& TITLE, int16_t WIDTH, int16_t CONDENSED) override;
  void SPTOF(int16_t& PAGE, int16_t& LINE) override;

 private:
  dos::FileTable& files_;
  SharedBlock& block_;
};

}  // namespace orv
