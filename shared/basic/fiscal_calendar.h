// The fiscal calendar of the shared block: three fiscal years (last, this and
// next), each a text of one leading character and then the twelve period-end
// dates (yymmdd), period i at characters (i - 1) * 6 + 2 .. (i - 1) * 6 + 7;
// an empty text means the year is not set up. A date's FISCAL_PERIOD runs
// 1-12 in last year, 13-24 in this year and 25-36 in next year, 0 outside.
// The date field and the posting program both find periods here, and the
// posting program names its period and year files by the suffixes.
#pragma once

#include <string>
#include <string_view>

namespace orv {

struct FiscalYears {
  std::string_view last;  // FISCAL_LAST_YEAR
  std::string_view this_year;  // FISCAL_THIS_YEAR
  std::string_view next;  // FISCAL_NEXT_YEAR
};

// The period (1-36) of the stored date D, 0 when it lies in none (a D that
// is no valid date lies in none): the
// earliest period end on or after D wins, last year before this year before
// next year; period 1 counts only when D falls in the year and month of last
// year's first period end.
int fiscal_period(const FiscalYears& years, std::string_view date6);

// PERIOD_SUFFIX: the period as two digits, "01" .. "36".
std::string period_suffix(int period);

// YEAR_SUFFIX: the year digits of the twelfth period end (characters 68-69)
// of the fiscal year the period lies in; "" for a period outside 1-36.
std::string year_suffix(const FiscalYears& years, int period);

// True when a YEAR_SUFFIX is two digits, as every year of a period end is: a
// damaged calendar's other bytes name no file (a history or sales file
// named by them would be made with a name no other program finds).
bool year_suffix_names_a_file(std::string_view suffix);

// The period within its own fiscal year, 1-12 (the period less 12 for each
// year before it); 0 for a period outside 1-36.
int period_in_year(int period);

}  // namespace orv
