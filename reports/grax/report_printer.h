// The printer output library as GRAX calls it around one report: the job
// start and end (SPSPOOL), the destination of the form with its "Ready"
// prompt (SPREADY, which opens print channel 99), centred titles (SPTITLE)
// and page ends (SPTOF). The program prints its lines on channel 99 itself.
// GRAX is handed the library it runs on, so tests can capture a run.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

inline constexpr int kPrintChannel = 99;
inline constexpr int16_t kReportsForm = 1;
inline constexpr int16_t kReceiptsForm = 2;

class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  virtual void SPSPOOL(int16_t JOB_START) = 0;
  virtual void SPREADY(int16_t FORM_NO, int16_t PROMPT_ROW) = 0;
  virtual void SPTITLE(const std::string& TITLE, int16_t WIDTH, int16_t CONDENSED) = 0;
  virtual void SPTOF(int16_t& PAGE, int16_t& LINE) = 0;
};

}  // namespace orv
