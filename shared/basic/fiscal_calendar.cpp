#include "shared/basic/fiscal_calendar.h"

#include <array>
#include <cctype>

#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"

namespace orv {

namespace {

// The end date of period i (1-12) of one fiscal-year text.
std::string_view period_end(std::string_view year, int i) { return mid_text(year, (i - 1) * 6 + 2, 6); }

}  // namespace

int fiscal_period(const FiscalYears& years, std::string_view date6) {
  // A date of no calendar (a month 13, a September 31, letters) would fall
  // between two period ends by the comparison of texts; it lies in none.
  if (!date_is_valid(date6)) return 0;
  struct YearCode {
    std::string_view text;
    int code;
  };
  const std::array<YearCode, 3> order = {{{years.next, 5}, {years.this_year, 4}, {years.last, 3}}};
  int year_code = 0;
  int period = 0;
  for (const YearCode& year : order) {
    if (year.text.empty()) continue;
    for (int i = 12; i >= 1; --i) {
      std::string_view end = period_end(year.text, i);
      if (!end.empty() && !(end < date6)) {
        year_code = year.code;
        period = i;
      }
    }
  }
  int result = (year_code - 3) * 12 + period;
  if (result < 1) return 0;
  if (result == 1 && mid_text(date6, 1, 4) != mid_text(years.last, 2, 4)) return 0;
  return result;
}

std::string period_suffix(int period) {
  std::string digits = std::to_string(period);
  return digits.size() < 2 ? "0" + digits : digits;
}

bool year_suffix_names_a_file(std::string_view suffix) {
  return suffix.size() == 2 && std::isdigit(static_cast<unsigned char>(suffix[0])) &&
         std::isdigit(static_cast<unsigned char>(suffix[1]));
}

int period_in_year(int period) {
  if (period < 1 || period > 36) return 0;
  return (period - 1) % 12 + 1;
}

std::string year_suffix(const FiscalYears& years, int period) {
  if (period < 1 || period > 36) return "";
  std::string_view year = period <= 12 ? years.last : period <= 24 ? years.this_year : years.next;
  return std::string(mid_text(year, 68, 2));
}

}  // namespace orv
