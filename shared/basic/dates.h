// The stored date of the suite (DATE6: six characters yymmdd, the year of the
// 1900s in two digits) and its rules: validity, month lengths, leap years,
// the weekday, the installation's typing order by DATE_FORMAT, and SPREPDAT's
// date in words for report headings. Pure functions; the date field
// (date_field.h) and the fiscal calendar (fiscal_calendar.h) build on them.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The year, month and day numbers of a stored date; a pair that is not two
// digits reads as 0.
struct DateParts {
  int yy = 0, mm = 0, dd = 0;
};
DateParts date_parts(std::string_view date6);

// The stored date of year yy, month mm and day dd, each as two digits.
// REQUIRES: each of 0-99.
std::string make_date6(int yy, int mm, int dd);

// 1900 + yy is a leap year: divisible by 4 and either not by 100 or by 400.
bool is_leap_year(int yy);

// Days in month mm (1-12) of year 1900 + yy; 0 for a month outside 1-12.
int month_length(int yy, int mm);

// A valid stored date: six digits, year 11-99, month 1-12, day 1 to the
// month's length (February 29 only in a leap year).
bool date_is_valid(std::string_view date6);

// The weekday of day dd of month mm of 1900 + yy, 0 = Sunday .. 6 = Saturday,
// counted in days from Tuesday 1 January 1980 by the Gregorian calendar (a
// count that is negative before 1980 is taken modulo 7 towards the floor).
int weekday(int yy, int mm, int dd);

// The order in which DATE_FORMAT types and shows a date: "2" month-day-year,
// "3" day-month-year, anything else year-month-day. The template is the
// letters of that order ("mmddyy", "ddmmyy", "yymmdd").
std::string date_template(std::string_view date_format);

// Six characters in stored order (yymmdd) rearranged into typing order, and
// back. REQUIRES: six characters.
std::string to_typing_order(std::string_view stored, std::string_view date_format);
std::string to_stored_order(std::string_view typed, std::string_view date_format);

// The English name of month mm ("January" .. "December"); "" outside 1-12.
std::string_view month_name(int mm);

// SPREPDAT: TEXT = the month's name, a blank, the day without leading zero,
// ", 19" and the two year digits ("December 31, 1994"). A date whose month is
// not 1-12 gives an empty month name.
void SPREPDAT(const std::string& DATE6, std::string& TEXT);

}  // namespace orv
