/*
 * Checks, rearranges and words six-digit dates held as text, and counts weekdays. date_parts()
 * cuts the text into numbers and is the base for date_is_valid() and SPREPDAT. One table of pair
 * positions, typing_pairs(), serves both directions between stored and typing order, and through
 * them the template. Years are two digits counted from 1900, and nothing is kept between calls.
 */
#include "shared/basic/dates.h"

#include <array>

#include "shared/basic/basic_text.h"

namespace orv {

namespace {

// Two digits for each month, February without its leap day; month_length() adds that.
constexpr std::string_view kMonthLengths = "312831303130313130313031";

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Empty text passes, so callers check the length themselves.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number a run of digits spells; 0 for a run holding anything else.
int digits_value(std::string_view text) {
  if (text.empty() || !all_digits(text)) return 0;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Days from 1 January 1980 to the given day of the Gregorian calendar.
long days_since_1980(int year, int month, int day) {
  // Civil-from-days in reverse: count days from 1 March of year 0.
  auto days_from_civil = [](long y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // With the year starting in March the leap day comes last and needs no case of its own: 1
    // March is day 0, 1 January day 306.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
  };
  return days_from_civil(year, month, day) - days_from_civil(1980, 1, 1);
}

// The position in stored order (0 year, 2 month, 4 day) of each pair of the
// typing order.
std::array<int, 3> typing_pairs(std::string_view date_format) {
  if (date_format == "2") return {2, 4, 0};
  if (date_format == "3") return {4, 2, 0};
  return {0, 2, 4};
}

}  // namespace

DateParts date_parts(std::string_view date6) {
  return {digits_value(mid_text(date6, 1, 2)), digits_value(mid_text(date6, 3, 2)), digits_value(mid_text(date6, 5, 2))};
}

std::string make_date6(int yy, int mm, int dd) {
  std::string date;
  for (int n : {yy, mm, dd}) date += {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return date;
}

bool is_leap_year(int yy) {
  int year = 1900 + yy;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(int yy, int mm) {
  if (mm < 1 || mm > 12) return 0;
  int days = digits_value(kMonthLengths.substr(static_cast<std::size_t>(mm - 1) * 2, 2));
  return mm == 2 && is_leap_year(yy) ? days + 1 : days;
}

bool date_is_valid(std::string_view date6) {
  if (date6.size() != 6 || !all_digits(date6)) return false;
  DateParts d = date_parts(date6);
  return d.yy >= 11 && d.mm >= 1 && d.mm <= 12 && d.dd >= 1 && d.dd <= month_length(d.yy, d.mm);
}

int weekday(int yy, int mm, int dd) {
  long days = days_since_1980(1900 + yy, mm, dd);
  // C++ keeps the sign of a remainder, so 31 December 1979, day -1, is brought to 6; adding 2 for
  // Tuesday then gives 1, Monday.
  long tuesday_based = (days % 7 + 7) % 7;
  return static_cast<int>((tuesday_based + 2) % 7);
}

std::string date_template(std::string_view date_format) {
  return to_typing_order("yymmdd", date_format);
}

std::string to_typing_order(std::string_view stored, std::string_view date_format) {
  std::string typed;
  for (int at : typing_pairs(date_format)) typed += stored.substr(static_cast<std::size_t>(at), 2);
  return typed;
}

std::string to_stored_order(std::string_view typed, std::string_view date_format) {
  std::string stored(6, ' ');
  auto pairs = typing_pairs(date_format);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // The same positions serve as targets here: 123194 under format 2 puts 12 at 2, 31 at 4 and 94
    // at 0, giving 941231.
    stored.replace(static_cast<std::size_t>(pairs[i]), 2, typed.substr(i * 2, 2));
  }
  return stored;
}

std::string_view month_name(int mm) {
  return mm >= 1 && mm <= 12 ? kMonthNames[static_cast<std::size_t>(mm - 1)] : std::string_view();
}

void SPREPDAT(const std::string& DATE6, std::string& TEXT) {
  DateParts d = date_parts(DATE6);
  // The day goes through a number and loses its leading zero; the year is copied as text and keeps
  // it.
  TEXT = std::string(month_name(d.mm)) + " " + std::to_string(d.dd) + ", 19" + std::string(mid_text(DATE6, 1, 2));
}

}  // namespace orv
