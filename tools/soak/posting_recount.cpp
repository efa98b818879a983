/*
 * Works out from the raw records of posted transactions what posting adds to the open items,
 * customer sales, product history and profit records, and compares that with how the files moved
 * since the start. recount_posting reads the Masters once, lets one Posting per transaction add to
 * a shared Recount, and hands the sums to four checks that each return a Result. Transactions must
 * come in the order they were posted, because a pick-up changes items an earlier layaway left in
 * the Recount. Positions given to number_at and text_at count from 1, plain subscripts such as
 * h[15] from 0. Transactions that may or may not have been posted are tried both ways.
 */
#include "tools/soak/posting_recount.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "tools/soak/check_tools.h"

namespace orv::soak {

namespace {

// Record lengths in bytes. A position past a record's end reads as 0 or blanks without any error,
// so a wrong length shows up as wrong amounts and not as a failure.
constexpr size_t kBody = 128, kItem = 103, kCustomer = 350, kIndex8 = 8, kIndex16 = 16, kProduct = 256,
                 kRep = 64, kSales = 220, kHistory = 400, kProfit = 106, kTender = 80, kSpecial = 17,
                 kDivision = 73;
// Padded to six columns, since it is compared with customer codes cut from six-byte fields.
const std::string kCash = "CASH  ";
const std::string kCredit = "CREDIT";
const std::string kBlank6(6, ' ');

// The suite's rounding: halves away from zero, with the suite's own addend
// (the 4-byte real nearest to 0.500001, so a hair below a half goes up too)
// and values below its tiny cut taken as 0.
double round_to(double x, int places) {
  // Example: 2.345 to 2 places is about 234.5, plus the addend 235.000001, floor 235, so 2.35;
  // -2.345 gives -2.35. The addend also lifts a product that binary arithmetic left just under the
  // half.
  constexpr double kTiny = 9.999999974752427E-07, kHalf = 0.5000010132789612;
  if (std::fabs(x) < kTiny) return 0;
  const double f = std::pow(10.0, places);
  return (x < 0 ? -1 : 1) * std::floor(std::fabs(x) * f + kHalf) / f;
}
long long cents(double x) { return std::llround(x * 100); }
// Stored sums drift by tiny fractions, so they are compared within half a cent. A NaN on either
// side is never the same, and so becomes a fault.
bool same_cents(double a, double b) { return std::fabs(a - b) < 0.005; }
std::string money(double x) {
  char text[32];
  // A value under half a cent prints as 0.00, never as -0.00. Open items are compared by this
  // text, so a stray sign would make two equal items differ.
  std::snprintf(text, sizeof text, "%.2f", std::fabs(x) < 0.005 ? 0.0 : x);
  return text;
}

std::string trim(std::string s) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole text
  // is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}
std::string trim_right(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
// A text right-aligned in six columns (its first six when longer).
std::string right6(const std::string& s) { return s.size() >= 6 ? s.substr(0, 6) : std::string(6 - s.size(), ' ') + s; }

const std::string& file_of(const std::map<std::string, std::string>& files, const std::string& name) {
  // A missing file reads as an empty one. The string is static because callers keep references and
  // pointers to the result.
  static const std::string none;
  const auto it = files.find(name);
  return it == files.end() ? none : it->second;
}

// The live entries of a sorted index (both runs of a two-run file), key to
// the master record.
std::map<std::string, int> index_entries(const std::string& file, size_t length, size_t key) {
  // The first record holds the length of each run: bytes 1-2 for the run that starts at record 2,
  // bytes 3-4 for the one that starts at record 202.
  std::map<std::string, int> out;
  const std::string_view head = nth_record(file, length, 1);
  if (head.empty()) return out;
  auto take = [&](int64_t record) {
    const std::string_view r = nth_record(file, length, record);
    if (r.empty()) return;
    // The pointer is the record's last two bytes: 7-8 in an 8-byte entry, 15-16 in a 16-byte one.
    const int16_t pointer = number_at<int16_t>(r, length - 1);
    // Entries with a pointer below 1 are passed over. emplace keeps the first entry of a repeated
    // key, so the first run wins over the second.
    if (pointer >= 1) out.emplace(text_at(r, 1, key), pointer);
  };
  for (int k = 1; k <= number_at<int16_t>(head, 1); ++k) take(1 + k);
  for (int k = 1; k <= number_at<int16_t>(head, 3); ++k) take(201 + k);
  return out;
}

// What the store's files tell posting: the customers and products it finds,
// the cards that make a tender a card, the special accounts that choose a
// pick-up's posting, the representatives' rules, the divisions' flags.
struct Masters {
  std::map<std::string, int> customers;  // bill-to code -> ARCUSTS record
  // Points into the files map given to the constructor, as invent does; that map must outlive this
  // object.
  const std::string* arcusts = nullptr;
  std::map<std::string, int> products;   // product code -> INVENT record
  const std::string* invent = nullptr;
  std::vector<std::string> reps;         // ARSALREP records
  int card_count = 0;
  // Six-character accounts, empty when their record does not start with "@". They serve one test
  // in receivables: whether the two differ.
  std::string special6, special13;
  std::map<std::string, char> centre_flags;  // division + profit centre -> flag

  Masters(const std::map<std::string, std::string>& files, const PostingSettings& settings) {
    customers = index_entries(file_of(files, "ARINDEX.RND"), kIndex8, 6);
    arcusts = &file_of(files, "ARCUSTS.RND");
    products = index_entries(file_of(files, "INDEX" + settings.location + ".RND"), kIndex16, 12);
    invent = &file_of(files, "INVENT" + settings.location + ".RND");
    const std::string& reps_file = file_of(files, "ARSALREP.RND");
    const std::string_view rep_head = nth_record(reps_file, kRep, 1);
    // Representative k stands in record k + 1. The file's order is kept, because commission
    // settles ties by it.
    for (int k = 1; !rep_head.empty() && k <= number_at<int16_t>(rep_head, 1); ++k)
      if (const std::string_view r = nth_record(reps_file, kRep, 1 + k); !r.empty()) reps.emplace_back(r);
    const std::string& pscc = file_of(files, "PSCC.RND");
    // A last record that is not whole may be counted here, but nth_record gives nothing for it and
    // the loop passes over it.
    const int64_t tender_records = std::llround(static_cast<double>(pscc.size()) / kTender);
    for (int64_t r = 2; r <= tender_records; ++r) {
      const std::string_view t = nth_record(pscc, kTender, r);
      // Counts the records from 2 on, without 15, whose first two bytes are not both blank. The
      // count decides which tender digits are money received: with 4 cards, digits 1 to 6 are, and
      // 7 to 9 are other tenders.
      if (r != 15 && !t.empty() && (t[0] != ' ' || t[1] != ' ')) ++card_count;
    }
    const std::string& special = file_of(files, "GLSPACCT.RND");
    auto account = [&](int record) {
      const std::string_view s = nth_record(special, kSpecial, record);
      return !s.empty() && s[0] == '@' ? std::string(s.substr(1, 6)) : std::string();
    };
    special6 = account(7);
    special13 = account(14);
    // Record 18, when it is in use, takes the place of record 14.
    if (const std::string replaced = account(18); !replaced.empty()) special13 = replaced;
    const std::string& sysparam = file_of(files, "SYSPARAM.RND");
    const std::string_view first = nth_record(sysparam, kDivision, 1);
    // The first record holds the number of divisions, whose records start at 7. The key is bytes
    // 1-2 with bytes 40-41, the flag is byte 71.
    for (int k = 0; !first.empty() && k < number_at<int16_t>(first, 1); ++k)
      if (const std::string_view d = nth_record(sysparam, kDivision, 7 + k); !d.empty())
        centre_flags.emplace(text_at(d, 1, 2) + text_at(d, 40, 2), d[70]);
  }
  // Record 0 or one past the end gives an empty view, whose fields then read as blanks and zeros.
  std::string_view customer(int record) const { return nth_record(*arcusts, kCustomer, record); }
  std::string_view product(int record) const { return nth_record(*invent, kProduct, record); }
};

// One open item as posting adds it.
struct OpenItem {
  std::string customer, division, date, document, reference, rep, description;
  int kind = 0;
  double amount = 0;
  // The item's identity in the comparison: two items are the same when these texts are equal,
  // which compares the amounts as printed to the cent.
  std::string signature() const {
    char text[160];
    std::snprintf(text, sizeof text, "%s %s %s kind %d %s/%s rep %s %s \"%s\"", customer.c_str(), division.c_str(),
                  date.c_str(), kind, document.c_str(), reference.c_str(), rep.c_str(), money(amount).c_str(),
                  description.c_str());
    return text;
  }
};

// One record as the ARPROF check expects it. The amounts already carry the transaction's sign, and
// the name is padded to its 35 columns.
struct ProfitRecord {
  int period = 0;
  std::string customer, division, centre, name, date, rep;
  double total = 0, state = 0, city = 0, cost = 0, commission = 0;
};

// What the posted transactions add, keyed as the files hold it.
struct Recount {
  std::map<std::string, std::vector<OpenItem>> items;  // by customer
  // (customer, year, cell 0-12; 0 = the year before) -> sales, cost
  std::map<std::tuple<std::string, int, int>, std::array<double, 2>> sales;
  // (INVENT record, year, period 1-12) -> quantity, sales, cost
  std::map<std::tuple<int, int, int>, std::array<double, 3>> history;
  std::map<std::string, std::vector<ProfitRecord>> profits;  // by invoice
};

// The fiscal period (1-36) of a date over the three years around this one,
// 0 when the date lies outside them.
int period_of(const std::string& date, int this_year) {
  // Example with this_year 96: the three years are 95, 96 and 97, so 951115 is period 11, 961206
  // is 12 + 12 = 24, and 970115 is 25. Text that is no number reads as month 0 and gives 0.
  const int yy = std::atoi(date.substr(0, 2).c_str()), mm = std::atoi(date.substr(2, 2).c_str());
  const int year = yy - (this_year + 99) % 100;
  if (mm < 1 || mm > 12 || year < 0 || year > 2) return 0;
  return year * 12 + mm;
}
// The way back from a period to its two-digit year: period 24 around 96 is (96 + 99 + 1) % 100 =
// 96. The period must be 1 or more.
int year_of_period(int period, int this_year) { return (this_year + 99 + (period - 1) / 12) % 100; }

// One line of a transaction as posting works it.
struct Line {
  // Record number in INVENT; 0 means the line is not in the inventory and adds neither history nor
  // commission.
  int invent = 0;
  double factor = 1;
  char tax_code = 'E';
  // Kept as the 4-byte reals the record holds, so the arithmetic starts from the stored values.
  float qty = 0, disc = 0, mult = 1;
  // qty3 is the quantity rounded to 3 places; cost is that of the whole line, not of one unit.
  double price = 0, qty3 = 0, cost = 0;
  bool nonstock = false, blank = false;
  std::string product_line;
  char state_flag = ' ';
};

// Works one transaction through in fixed steps that hand their results on in the members. Make a
// new object for each transaction and call add_to once: the payment sums and the commission are
// not set back between calls. The transaction and the Masters are held by reference and must
// outlive it.
class Posting {
 public:
  Posting(const PostedTransaction& t, const Masters& m, const PostingSettings& s) : t_(t), m_(m) {
    const std::string_view h = t.header;
    type_ = h[15];
    // Returns, cancellations and expenses take away what the other types add. The sign is applied
    // where amounts are written out, not in the totals.
    sign_ = type_ == 'R' || type_ == 'C' || type_ == 'X' ? -1 : 1;
    // Right-aligned, so "12" becomes four blanks and 12. Invoice numbers then compare equal
    // between files and sort by value.
    invoice_ = right6(trim_right(text_at(h, 24, 6)));
    date_ = text_at(h, 30, 6);
    period_ = period_of(date_, s.fiscal_year);
    year_ = period_ > 0 ? year_of_period(period_, s.fiscal_year) : 0;
    in_year_ = period_ > 0 ? (period_ - 1) % 12 + 1 : 0;
    // An expense has no customer of its own and goes to the cash account.
    customer_ = type_ == 'X' ? kCash : text_at(h, 74, 6);
    division_ = text_at(h, 14, 2);
    centre_ = text_at(h, 71, 2);
    rep_ = text_at(h, 17, 3);
    const auto found = m.customers.find(customer_);
    // 0 for a customer the index does not know: item and customer_sales then add nothing, while
    // the profit record is still made.
    customer_record_ = found == m.customers.end() ? 0 : found->second;
    if (!t.details.empty()) {
      name_ = text_at(t.details, 16, 23);
      telephone_ = text_at(t.details, 92, 14);
    } else if (customer_ != kCash && customer_record_ > 0) {
      // telephone_ stays empty in this case, so the item's description starts with "POS "; a cash
      // sale without details gets 14 blanks in front of it.
      name_ = text_at(m.customer(customer_record_), 13, 30);
    } else {
      name_ = std::string(23, ' ');
      telephone_ = std::string(14, ' ');
    }
    // The type's word in descriptions; a deposit takes the layaway's.
    static const std::map<std::string, std::string> kTypeTexts = {
        {"SN", "Sale  "},     {"SY", "Sale  "},     {"RN", "Return  "},  {"RY", "Return  "},
        {"LN", "Layaway  "},  {"LY", "Rental  "},   {"DN", "Layaway  "}, {"DY", "Layaway  "},
        {"PN", "Pick up  "},  {"PY", "Drop off "},  {"CN", "CancelLwy"}, {"CY", "CancelRen"},
        {"GN", "Gift  "},     {"GY", "Gift  "},     {"XN", "Expenses "}, {"XY", "Expenses "}};
    // The key is the type and whether byte 82 is "Y": "P" with "Y" gives "Drop off  " and with
    // anything else "Pick up  ". The braces matter: they make a text of two characters, where
    // parentheses would mean a repeat count.
    const auto text = kTypeTexts.find(std::string{type_, h[81] == 'Y' ? 'Y' : 'N'});
    type_text_ = text == kTypeTexts.end() ? "" : text->second;
    const auto flag = m.centre_flags.find(division_ + centre_);
    sale_centre_ = flag != m.centre_flags.end() && flag->second == 'Y';
  }

  // Period 0 (a date outside the fiscal years) is marked posted and writes nothing.
  bool postable() const { return period_ > 0; }

  // The order is fixed: totals needs the lines, the history needs the net sales and the discount
  // rate from totals, and receivables needs the commission and the payment sums.
  void add_to(Recount& out) {
    if (!postable()) return;
    lines();
    totals();
    if (type_ == 'S' || type_ == 'R' || type_ == 'P') history_and_commission(out);
    payments();
    receivables(out);
  }


 private:
  // The first item pass: each line's product in the inventory, its gross
  // amount and its cost.
  void lines() {
    lines_.clear();
    line_total_ = stock_cost_ = nonstock_cost_ = positive_cost_ = 0;
    for (const std::string& r : t_.items) {
      Line l;
      const std::string code = text_at(r, 2, 12);
      const int16_t cached = number_at<int16_t>(r, 79);
      // A line whose stored record number is 0 is not looked up by its code at all. A stored
      // number is trusted only while that record still holds the code; otherwise the index
      // decides, and a code it lacks leaves invent at 0.
      if (cached > 0) {
        if (text_at(m_.product(cached), 1, 12) == code) {
          l.invent = cached;
        } else if (const auto it = m_.products.find(code); it != m_.products.end()) {
          l.invent = it->second;
        }
      }
      if (l.invent > 0) {
        const std::string_view p = m_.product(l.invent);
        // The larger of the stored factor and 1: a factor that is no number
        // is 1 (std::max would keep the NaN).
        const double stored = number_at<double>(p, 216);
        l.factor = stored > 1 ? stored : 1.0;
        // Byte 173 of the product; a line without a product keeps the default "E" and is taxed
        // like one that has it.
        l.tax_code = p.size() >= 173 ? p[172] : 'E';
      }
      l.qty = number_at<float>(r, 49);
      l.price = number_at<double>(r, 53);
      l.disc = number_at<float>(r, 61);
      l.mult = number_at<float>(r, 90);
      l.product_line = text_at(r, 65, 3);
      l.state_flag = r[75];
      l.nonstock = code == "NON         ";
      l.blank = code == std::string(12, ' ');
      // Example: 12 at 5.00 less 10 percent with a factor of 12 is 12 * 5 * 0.9 / 12 = 4.50. Each
      // line is rounded before it is summed. Until totals runs, line_total_ is this gross sum.
      line_total_ += round_to(l.qty * l.price * (1 - l.disc / 100.0) * l.mult / l.factor, 2);
      l.qty3 = round_to(l.qty, 3);
      // The unit cost is rounded to 5 places first, and the factor plays no part: 3 at 2.123456 is
      // 3 * 2.12346 = 6.37038, so 6.37.
      l.cost = round_to(l.qty3 * l.mult * round_to(number_at<double>(r, 68), 5), 2);
      // Costs of "NON" lines are kept apart because they count in the profit record but not in the
      // customer's sales.
      if (l.nonstock) {
        nonstock_cost_ += l.cost;
      } else {
        stock_cost_ += l.cost;
        // The sum against which a package's lines are weighed, so it takes only lines with a
        // positive quantity.
        if (l.qty3 > 0) positive_cost_ = round_to(positive_cost_ + std::fabs(l.cost), 2);
      }
      lines_.push_back(l);
    }
  }

  // The same formula as in lines, with quantity and factor left to the caller, because totals and
  // the history round them differently.
  double gross(const Line& l, double qty, double factor) const {
    return round_to(qty * l.price * (1 - l.disc / 100.0) * l.mult / factor, 2);
  }

  // The invoice's net sales, discount rate and taxes.
  void totals() {
    const std::string_view h = t_.header;
    const double g1 = line_total_;
    const double d = number_at<float>(h, 36), r = number_at<float>(h, 41);
    // Byte 40 tells whether the discount is a percentage or an amount; byte 45 does the same for
    // the restocking charge, which is taken on what the discount leaves.
    const double discount = h[39] == 'Y' ? round_to(d * g1 / 100, 2) : round_to(d, 2);
    const double restock = h[44] == 'Y' ? round_to((g1 - discount) * r / 100, 2) : round_to(r, 2);
    // Both deductions as one share of the gross: on 200.00, a 10 percent discount is 20.00 and 5
    // percent of the remaining 180.00 is 9.00, so the rate is 29 / 200 = 0.145. A gross of 0 gives
    // rate 0 and avoids the division.
    rate_ = g1 != 0 ? (discount + restock) / g1 : 0;
    city_status_ = trim_right(text_at(h, 58, 4));
    // From here on "E" means city tax added to the price and "I" tax contained in it; any other
    // text means none.
    if (city_status_ == "Incl") city_status_ = "I";
    city_rate_ = number_at<float>(h, 54);
    const bool state_extra = trim_right(text_at(h, 46, 8)) == "E";
    double total = 0, extra = 0, included = 0, base = 0;
    positive_net_ = 0;
    for (const Line& l : lines_) {
      double f = round_to(l.factor, 2);
      // Guards the division in gross.
      if (f == 0) f = 1;
      const double g = gross(l, l.qty, f);
      total += g;
      const double net = round_to((1 - rate_) * g, 2);
      double t = 0;
      if (l.tax_code == 'E' || l.tax_code == 'I') {
        if (city_status_ == "E") {
          // Tax on top is kept to 4 places for each line and rounded to cents once, after the
          // loop.
          t = round_to(city_rate_ * net / 100, 4);
          extra += t;
        } else if (city_status_ == "I") {
          // The tax inside a price: 6 percent contained in 106.00 is 6 / 106 * 106.00 = 6.00.
          t = round_to(city_rate_ / (city_rate_ + 100) * net, 2);
          included += t;
        }
      }
      if (l.state_flag == 'E') {
        double b = net;
        // Whether the state taxes the city tax depends on the centre's flag. With 6.00 contained
        // in 106.00, a flagged centre's base is 106.00 and another's 100.00; with tax on top, a
        // flagged centre adds it and another leaves it out.
        if (sale_centre_) {
          if (city_status_ != "I") b += t;
        } else if (city_status_ == "I") {
          b -= t;
        }
        base += b;
      }
      // The amount a package has to spread, from the stock lines with a positive quantity, to
      // match positive_cost_.
      if (round_to(l.qty, 4) > 0 && !l.nonstock) positive_net_ += std::fabs(net);
    }
    // Taken once on the sum of the bases, not line by line, so there is a single rounding.
    state_tax_ = state_extra ? round_to(number_at<float>(h, 20) * base / 100, 2) : 0;
    city_tax_ = round_to(extra, 2) + included;
    // From here on line_total_ is the net sales without tax. The contained city tax comes out here
    // because city_tax_ already holds it.
    line_total_ = total - discount - restock - included;
    tax_total_ = state_tax_ + city_tax_;
  }

  // The second item pass: each line's share of the net sales into the
  // product's history of the year, and the representative's commission.
  void history_and_commission(Recount& out) {
    // A package is a sale priced on its first line: every later line comes to 0, at least one of
    // them has a product code, and there is stock cost to weigh by. Its net sales are then spread
    // over the lines by cost.
    bool package = stock_cost_ != 0 && lines_.size() > 1;
    bool zero_line = false;
    for (size_t i = 1; i < lines_.size(); ++i) {
      const double g = gross(lines_[i], lines_[i].qty, lines_[i].factor);
      if (g != 0) package = false;
      if (g == 0 && !lines_[i].blank) zero_line = true;
    }
    package = package && zero_line;
    double running = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& l = lines_[i];
      double f = round_to(l.factor, 2);
      if (f < 1) f = 1;
      // The line's own discount and the invoice's rate together, used to choose the commission
      // band: 10 percent and 0.145 give 0.245.
      const double line_rate = round_to(l.disc / 100.0 + rate_, 3);
      double amount;
      if (i + 1 == lines_.size()) {
        // The last line takes what is left, so the lines add up to the net sales whatever was lost
        // in rounding. A single line takes it all.
        amount = line_total_ - running;
      } else if (package && !l.nonstock && l.qty3 > 0) {
        // Example: 100.00 on a first line without cost, then parts costing 30.00 and 10.00. The
        // first gets 0, the second 30 / 40 * 100 = 75.00, and the last the remaining 25.00.
        amount = round_to(round_to(l.cost / positive_cost_, 4) * positive_net_, 2);
      } else {
        amount = round_to(gross(l, l.qty3, f) * (1 - rate_), 2);
        // The history holds sales without tax, so a contained city tax is divided out: 106.00 at 6
        // percent becomes 100.00.
        if (city_status_ == "I" && (l.tax_code == 'E' || l.tax_code == 'I') && city_rate_ > 0)
          amount = round_to(amount / (1 + city_rate_ / 100), 2);
      }
      // Must come before the inventory test: a line without a product still uses up part of the
      // net sales and lowers what the last line gets.
      running += amount;
      if (l.invent <= 0) continue;
      // A new cell starts with three zeros. Quantity and sales are rounded after every addition;
      // the cost is summed as it is.
      std::array<double, 3>& cell = out.history[{l.invent, year_, in_year_}];
      cell[0] = round_to(cell[0] + sign_ * l.qty3, 2);
      cell[1] = round_to(cell[1] + sign_ * amount, 2);
      cell[2] += sign_ * l.cost;
      commission(l, line_rate, amount);
    }
  }

  // The representative's rule for the line's product line: the record whose
  // pattern fits with the fewest "?", a later one winning a tie, one without
  // "?" ending the search.
  void commission(const Line& l, double line_rate, double amount) {
    const std::string* rule = nullptr;
    int fewest = 99;
    for (const std::string& r : m_.reps) {
      if (text_at(r, 1, 3) != rep_) continue;
      std::string pattern = text_at(r, 30, 3);
      int wild = 0;
      // Each "?" is filled with the line's own character, so that "A?C" equals "ABC" with one wild
      // place.
      for (size_t k = 0; k < 3; ++k)
        if (pattern[k] == '?') pattern[k] = l.product_line[k], ++wild;
      if (pattern != l.product_line) continue;
      // The <= lets a later record with as many "?" replace the earlier one.
      if (rule == nullptr || wild <= fewest) rule = &r, fewest = wild;
      if (wild == 0) break;
    }
    if (rule == nullptr) return;
    const std::string_view r = *rule;
    const double d = line_rate * 100;
    const float rate1 = number_at<float>(r, 33), limit1 = number_at<float>(r, 37);
    const float limit4 = number_at<float>(r, 61);
    double rate;
    // The first limit belongs to its band, the later ones do not. With limits 10, 20, 30 and 40, a
    // discount of 10 earns the first rate, 20 the third, and 40 or more nothing.
    if (d <= limit1) {
      rate = rate1;
    } else if (d < number_at<float>(r, 45)) {
      rate = number_at<float>(r, 41);
    } else if (d < number_at<float>(r, 53)) {
      rate = number_at<float>(r, 49);
    } else if (d < limit4) {
      rate = number_at<float>(r, 57);
    } else if (round_to(limit4, 2) == 0) {
      rate = rate1;
    } else {
      return;
    }
    // Byte 29 chooses the basis: a percentage of the sales, a percentage of sales less cost, or a
    // fixed amount. The fixed amount is assigned, not added, so several lines earn it once, and it
    // replaces what earlier lines gave.
    switch (r[28]) {
      case '2': case '3': commission_ += rate * amount / 100; break;
      case '4': case '5': commission_ += rate * (amount - l.cost) / 100; break;
      case '6': case '7': commission_ = rate; break;
      default: break;
    }
  }

  void payments() {
    // The first tender digit behind the cards and the two fixed tenders; this digit and the next
    // are summed later as certificates.
    const int gift = m_.card_count + 3;
    for (const std::string& p : t_.payments) {
      const int k = p[1] >= '0' && p[1] <= '9' ? p[1] - '0' : -1;
      const double a = number_at<double>(p, 19);
      const double paid = round_to(round_to(a, 5), 2);
      // Digit 0 is a deposit paid earlier. It stays out of the money received now.
      if (k == 0) {
        deposits_ += paid;
        continue;
      }
      if (k < 0) continue;
      // Kept by digit as well, because receivables needs the certificates without the coupons.
      tenders_[static_cast<size_t>(k)] += round_to(a, 2);
      if (k <= m_.card_count + 2) {
        received_ += paid;
      } else {
        other_ += paid;
        if (k != gift + 2) gift_reference_ = right6(trim(text_at(p, 3, 16)));  // not a coupon
      }
    }
  }

  // The open items, the customer's sales and the profit record: the
  // receivables side of the type postings and the tender postings.
  void receivables(Recount& out) {
    const bool cash = customer_ == kCash;
    // A sale, return or pick-up with no sales, cost or tax at all leaves neither an open item nor
    // a profit record.
    if ((type_ == 'S' || type_ == 'R' || type_ == 'P') && !(line_total_ == 0 && stock_cost_ == 0 && tax_total_ == 0)) {
      kind_ = 1, document_ = invoice_, reference_ = kBlank6;
      // A return is a credit that refers to its invoice, where a sale is a charge under its own
      // number.
      if (type_ == 'R') kind_ = 4, document_ = kCredit, reference_ = invoice_;
      const double received = round_to(received_, 2), total = round_to(line_total_ + tax_total_, 2);
      // A cash customer gets no charge. An account customer who paid in full still gets one, which
      // the payment item below offsets.
      if (cash || received >= total) {
        if (!cash) {
          item(out, sign_ * total);
          customer_sales(out);
        }
      } else {
        // Other tenders lower the charge only when no money was received, since the payment item
        // below already includes them. For 100.00 with 30.00 in certificates the charge is 70.00;
        // with 20.00 in cash besides, it is 100.00 and the payment is -50.00.
        const double due = sign_ * total - (received_ == 0 ? sign_ * std::fabs(other_) : 0);
        // A charge of 0 is normally left out. A pick-up whose deposits the total covers still adds
        // one when the two special accounts differ, and item then also takes over the layaway's
        // credits.
        if ((type_ == 'P' && m_.special6 != m_.special13 && deposits_ > 0 &&
             total >= round_to(deposits_, 2)) || due != 0)  // in cents
          item(out, due);
        customer_sales(out);  // a sale paid wholly by other tenders too
      }
      // Cash sales get a profit record too.
      profit(out);
      if (received_ != 0 && !cash) {
        kind_ = 2;
        item(out, -sign_ * (received_ + other_));
      }
    }
    // The money a layaway, a deposit or a gift certificate puts on account
    // as a credit, and what a cancellation takes out of it: the deposits, or
    // what is paid back when that is more. (Each takes the other tenders as
    // well as the money received, and a deposit posts as a layaway payment,
    // so that each transaction's ledger entries balance.)
    const double money = received_ + other_;
    const double credit = type_ == 'L' || type_ == 'D' || type_ == 'G' ? money
                          : type_ == 'C'                               ? std::max(deposits_, money)
                                                                       : 0;
    // For an account customer a pick-up's deposits are not handled here: credit is 0 for that
    // type, so neither branch applies.
    if (type_ == 'P' && deposits_ != 0 && cash) {
      kind_ = 3, document_ = invoice_, reference_ = invoice_;
      item(out, deposits_);
    } else if (credit != 0) {
      kind_ = type_ == 'C' ? 3 : 7, document_ = kCredit, reference_ = invoice_;
      // A cancellation refers to the first transaction it is chained to, so that its item names
      // the credit it takes back.
      if (type_ == 'C' && !t_.chained.empty()) reference_ = right6(trim(t_.chained.front()));
      item(out, type_ == 'C' ? credit : -credit);
      document_ = kBlank6, reference_ = kBlank6;
    }
    if (other_ != 0) {
      const size_t g = static_cast<size_t>(m_.card_count + 3);
      kind_ = sign_ == -1 ? 4 : 3, document_ = kCredit;
      reference_ = trim(gift_reference_).empty() ? invoice_ : gift_reference_;
      // The two certificate tenders only; coupons are in other_ but put nothing on account.
      const double v = round_to(sign_ * (tenders_[g] + tenders_[g + 1]), 2);
      if (v != 0) item(out, v);
      document_ = kBlank6, reference_ = kBlank6;
    }
  }

  // Adds one item from the amount and from kind_, document_ and reference_, which the caller must
  // set first. A customer without an ARCUSTS record gets none.
  void item(Recount& out, double amount) {
    if (customer_record_ == 0) return;
    OpenItem i;
    i.customer = customer_, i.division = division_, i.date = date_, i.rep = rep_;
    // Money paid out on a return is kind 2 under the document CREDIT, and the file holds that as
    // kind 3.
    i.kind = kind_ == 2 && document_ == kCredit ? 3 : kind_;
    i.document = document_, i.reference = reference_, i.amount = amount;
    // Exactly 30 columns: 14 of telephone, "POS ", "Sale  " and a six-column invoice fill them.
    // With a longer word such as "Return  " the end of the document is cut off.
    i.description = (telephone_ + "POS " + type_text_ + document_).substr(0, 30);
    i.description.resize(30, ' ');
    std::vector<OpenItem>& list = out.items[customer_];
    // A pick-up takes over its layaway's deposit credits: they become
    // charges of its invoice.
    if (type_ == 'P' && !relinked_) {
      // Done at the first item only, since one pick-up can add several.
      relinked_ = true;
      for (const std::string& c : t_.chained) {
        // For each chained number the first matching credit is changed. The layaway must already
        // have been recounted; the change leaves its amount alone, so the customer's balance is
        // not affected.
        for (OpenItem& earlier : list)
          if (earlier.kind == 7 && earlier.document == kCredit && earlier.reference == right6(trim(c))) {
            earlier.kind = 4, earlier.document = document_;
            break;
          }
      }
    }
    list.push_back(i);
  }

  void customer_sales(Recount& out) {
    if (customer_record_ == 0 || customer_ == kCash) return;
    // Cost of stock lines only; the profit record takes all of it.
    const double sales = sign_ * line_total_, cost = sign_ * stock_cost_;
    auto add = [&](int year, int cell) {
      std::array<double, 2>& c = out.sales[{customer_, year, cell}];
      c[0] += sales, c[1] += cost;
    };
    add(year_, in_year_);
    // The sale also counts in the next year's record as part of the year before: period 11 around
    // 96 goes to cell 11 of 95 and cell 0 of 96. The third year has no following file among the
    // three checked.
    if (period_ <= 24) add((year_ + 1) % 100, 0);
  }

  void profit(Recount& out) {
    ProfitRecord p;
    p.period = period_;
    p.customer = customer_, p.division = division_, p.centre = centre_, p.date = date_, p.rep = rep_;
    // A blank name gets a fixed text, and either is brought to the field's 35 columns.
    p.name = trim(name_).empty() ? "POS cash sale" : name_;
    p.name.resize(35, ' ');
    // The sign is applied here, so a return's total, taxes, cost and commission are all negative.
    p.total = sign_ * (line_total_ + tax_total_);
    p.state = sign_ * state_tax_;
    p.city = sign_ * city_tax_;
    p.cost = sign_ * (stock_cost_ + nonstock_cost_);
    p.commission = sign_ * commission_;
    out.profits[invoice_].push_back(p);
  }

  const PostedTransaction& t_;
  const Masters& m_;
  char type_ = ' ';
  int sign_ = 1, period_ = 0, year_ = 0, in_year_ = 0, customer_record_ = 0;
  std::string invoice_, date_, customer_, division_, centre_, rep_, name_, telephone_, type_text_;
  bool sale_centre_ = false;
  std::vector<Line> lines_;
  // line_total_ changes its meaning on the way: the gross sum after lines, the net sales after
  // totals.
  double line_total_ = 0, stock_cost_ = 0, nonstock_cost_ = 0, positive_cost_ = 0, positive_net_ = 0;
  double rate_ = 0, city_rate_ = 0, state_tax_ = 0, city_tax_ = 0, tax_total_ = 0, commission_ = 0;
  std::string city_status_;
  // Amounts by tender digit, 0 to 9.
  std::array<double, 10> tenders_{};
  double received_ = 0, other_ = 0, deposits_ = 0;
  std::string gift_reference_ = kBlank6;
  // Kind, document and reference of the next item: receivables sets them and item reads them.
  int kind_ = 0;
  std::string document_ = kBlank6, reference_ = kBlank6;
  bool relinked_ = false;
};

// A master file as it was but for the fields posting writes in its records
// from `first` on (byte ranges, 1-based, both ends included): the same
// records, every other byte kept.
void kept_but(Collector& c, const char* what, const std::string& now, const std::string& before, size_t length,
              int64_t first, std::initializer_list<std::pair<size_t, size_t>> written) {
  // Posting changes these records in place, so a file that grew or shrank is a fault and its bytes
  // are not compared.
  if (now.size() != before.size()) {
    c.fault(std::string(what) + " is " + std::to_string(now.size()) + " bytes, " + std::to_string(before.size()) +
            " at the start");
    return;
  }
  for (int64_t r = 1; r <= whole_records(now, length); ++r) {
    const std::string_view a = nth_record(now, length, r), b = nth_record(before, length, r);
    for (size_t pos = 1; pos <= length; ++pos) {
      // A difference is excused only inside one of the ranges and from record `first` on; in the
      // records before it every byte must be as it was.
      const bool posted = std::any_of(written.begin(), written.end(),
                                      [&](const auto& w) { return r >= first && pos >= w.first && pos <= w.second; });
      if (!posted && a[pos - 1] != b[pos - 1]) {
        c.fault(std::string(what) + " record " + std::to_string(r) + " changed at byte " + std::to_string(pos));
        // One fault a record is enough.
        break;
      }
    }
  }
}

// The open items: the items ARBKET gained are the recount's, customer by
// customer (none twice, none missing, each amount to the cent); the items it
// held are as they were; each customer's chain runs from ARBKET_HEAD through
// all the customer's items once, in document order; and each balance moved
// by what the customer's new items add up to.
Result open_items(const Recount& recount, const Masters& m, const std::map<std::string, std::string>& files,
                  const std::map<std::string, std::string>& at_start) {
  Collector c("open items (ARBKET) equal the recount");
  // Of the customers posting writes the balance, the chain's head and the
  // sales records' pointers only.
  kept_but(c, "ARCUSTS", *m.arcusts, file_of(at_start, "ARCUSTS.RND"), kCustomer, 2, {{294, 301}, {306, 307}, {314, 319}});
  const std::string& now = file_of(files, "ARBKET.RND");
  const std::string& before = file_of(at_start, "ARBKET.RND");
  // The first record holds the number of items, so item n stands in record n + 1 and the file
  // needs one record more than the count.
  const int count = now.empty() ? 0 : number_at<int16_t>(now, 1);
  const int count_before = before.empty() ? 0 : number_at<int16_t>(before, 1);
  if (now.size() % kItem != 0) c.fault("ARBKET is not whole 103-byte records");
  if (count < count_before || count > whole_records(now, kItem) - 1) {
    c.fault("ARBKET counts " + std::to_string(count) + " items in " + std::to_string(whole_records(now, kItem)) +
            " records (" + std::to_string(count_before) + " at the start)");
    // The loops below rely on the count, so nothing more is read when it cannot be right.
    return c.done();
  }
  for (int r = 2; r <= count_before + 1; ++r) {
    const std::string_view a = nth_record(before, kItem, r), b = nth_record(now, kItem, r);
    // Leaves out bytes 24-31, the kind and document that a pick-up may rewrite, and 102-103, the
    // chain's pointer. The other bytes of an old item must stay.
    if (a.substr(0, 23) != b.substr(0, 23) || a.substr(31, 70) != b.substr(31, 70))
      c.fault("ARBKET item " + std::to_string(r) + " changed since the start");
  }
  std::map<std::string, std::multiset<std::string>> found;
  std::map<std::string, int> items_of;
  for (int r = 2; r <= count + 1; ++r) {
    const std::string_view b = nth_record(now, kItem, r);
    // Counts old and new items alike, for the chains; only the new ones go on to be compared with
    // the recount.
    ++items_of[text_at(b, 1, 6)];
    if (r <= count_before + 1) continue;
    OpenItem i;
    i.customer = text_at(b, 1, 6), i.division = text_at(b, 13, 2), i.date = text_at(b, 18, 6);
    i.kind = number_at<int16_t>(b, 24), i.document = text_at(b, 26, 6), i.reference = text_at(b, 39, 6);
    i.rep = text_at(b, 91, 3), i.amount = number_at<double>(b, 45), i.description = text_at(b, 61, 30);
    found[i.customer].insert(i.signature());
    const auto record = m.customers.find(i.customer);
    const std::string class_now = record == m.customers.end() ? "" : text_at(m.customer(record->second), 199, 2);
    // What the signature does not cover: the customer's code repeated, the customer's class as it
    // is now, seven blanks, the amount repeated, and a 1 at byte 53.
    if (text_at(b, 7, 6) != i.customer || text_at(b, 15, 2) != class_now || text_at(b, 32, 7) != std::string(7, ' ') ||
        !same_cents(number_at<double>(b, 94), i.amount) || number_at<double>(b, 53) != 1)
      c.fault("ARBKET item " + std::to_string(r) + " is not one item (" + i.signature() + ")");
  }
  // Customers from both sides, so that an item standing only in the file or only in the recount is
  // found too.
  std::set<std::string> customers;
  for (const auto& [customer, list] : recount.items) customers.insert(customer);
  for (const auto& [customer, list] : found) customers.insert(customer);
  for (const std::string& customer : customers) {
    std::multiset<std::string> want;
    double sum = 0;
    if (const auto it = recount.items.find(customer); it != recount.items.end())
      for (const OpenItem& i : it->second) want.insert(i.signature()), sum += i.amount;
    // A multiset, because two equal items are allowed and their number has to agree.
    const std::multiset<std::string>& have = found[customer];
    std::set<std::string> signatures(want.begin(), want.end());
    signatures.insert(have.begin(), have.end());
    for (const std::string& s : signatures)
      if (have.count(s) != want.count(s))
        c.fault("open item " + s + ": " + std::to_string(have.count(s)) + " in ARBKET, recounted " +
                std::to_string(want.count(s)));
    const auto record = m.customers.find(customer);
    if (record == m.customers.end()) continue;
    const std::string_view cust_before = nth_record(file_of(at_start, "ARCUSTS.RND"), kCustomer, record->second);
    const double moved = number_at<double>(m.customer(record->second), 294) - number_at<double>(cust_before, 294);
    // The movement is compared, not the balance itself, so whatever the customer owed at the start
    // does not matter.
    if (cents(moved) != cents(sum))
      c.fault("customer " + customer + "'s balance moved " + money(moved) + ", the recount " + money(sum));
  }
  // The chains: from each customer's head through its items, in order.
  for (const auto& [customer, record] : m.customers) {
    const std::string_view cust = m.customer(record);
    int at = number_at<int16_t>(cust, 306), steps = 0;
    std::string last_key;
    std::set<int> seen;
    // Pointer 0 ends the chain. The set of records seen stops a chain that runs in a circle.
    while (at != 0 && steps <= count) {
      const std::string_view b = nth_record(now, kItem, at);
      if (at < 2 || at > count + 1 || !seen.insert(at).second || text_at(b, 1, 6) != customer) {
        c.fault("customer " + customer + "'s chain reaches ARBKET record " + std::to_string(at) + " wrongly");
        break;
      }
      const std::string doc = text_at(b, 26, 6);
      // Invoices sort first by their number, credits behind them by the invoice they refer to. The
      // numbers are right-aligned, so comparing texts gives their order by value.
      const std::string key = doc == kCredit ? "2" + text_at(b, 39, 6) : "1" + doc;
      if (key < last_key) c.fault("customer " + customer + "'s chain is out of order at ARBKET record " + std::to_string(at));
      last_key = key;
      at = number_at<int16_t>(b, 102);
      ++steps;
    }
    const int held = items_of.contains(customer) ? items_of.at(customer) : 0;
    // Only for a chain that reached its end; a broken one has had its fault already.
    if (static_cast<int>(seen.size()) != held && at == 0)
      c.fault("customer " + customer + "'s chain holds " + std::to_string(seen.size()) + " of its " +
              std::to_string(held) + " items");
  }
  return c.done();
}

// The customers' sales: each customer's record of each year moved by the
// recount's sales and cost in each cell (the year before included), reached
// through the customer's pointer, one record a customer.
Result customer_sales(const Recount& recount, const Masters& m, const std::map<std::string, std::string>& files,
                      const std::map<std::string, std::string>& at_start, const PostingSettings& s) {
  Collector c("customer sales (ARSALE) equal the recount");
  const std::string& customers_before = file_of(at_start, "ARCUSTS.RND");
  for (int slot = 0; slot < 3; ++slot) {
    // Slot 0 is the year before, 1 this year, 2 the next: 95, 96 and 97 for 96.
    const int year = (s.fiscal_year + 99 + slot) % 100;
    char name[16];
    std::snprintf(name, sizeof name, "ARSALE%02d.RND", year);
    const std::string& now = file_of(files, name);
    const std::string& before = file_of(at_start, name);
    const int count = now.empty() ? 0 : number_at<int16_t>(now, 1);
    if (!now.empty() && (now.size() % kSales != 0 || count < 0 || count > whole_records(now, kSales) - 1))
      c.fault(std::string(name) + " counts " + std::to_string(count) + " records it does not hold whole");
    std::map<int, std::string> owner;
    for (const auto& [customer, record] : m.customers) {
      // Three two-byte pointers at 314, 316 and 318, one for each slot.
      const int p = number_at<int16_t>(m.customer(record), 314 + 2 * slot);
      const int p0 = number_at<int16_t>(nth_record(customers_before, kCustomer, record), 314 + 2 * slot);
      // Without a record at the start rec0 is empty and reads as zeros, so all that a new record
      // holds counts as moved.
      std::string_view rec, rec0 = p0 > 0 ? nth_record(before, kSales, p0) : std::string_view();
      if (p != 0) {
        // Record 1 is the head, so a pointer runs from 2 to count + 1. A customer who had a record
        // must keep the same one.
        if (p < 2 || p > count + 1 || (p0 != 0 && p0 != p)) {
          c.fault("customer " + customer + " points to " + name + " record " + std::to_string(p));
          continue;
        }
        // Two customers sharing one record would mix their sales, so each record may have one
        // owner.
        if (const auto [it, first] = owner.emplace(p, customer); !first)
          c.fault(std::string(name) + " record " + std::to_string(p) + " belongs to " + it->second + " and " + customer);
        rec = nth_record(now, kSales, p);
        if (text_at(rec, 7, 6) != customer) c.fault(std::string(name) + " record " + std::to_string(p) + " is not " + customer + "'s");
      }
      for (int cell = 0; cell <= 12; ++cell) {
        const auto it = recount.sales.find({customer, year, cell});
        const std::array<double, 2> want = it == recount.sales.end() ? std::array<double, 2>{} : it->second;
        // Each cell is sales and cost of 8 bytes each: cell 0 at 13, period 1 at 29, period 12 at
        // 205, whose cost ends the record at byte 220.
        const size_t at = cell == 0 ? 13 : 29 + static_cast<size_t>(cell - 1) * 16;
        for (int k = 0; k < 2; ++k) {
          const double moved = number_at<double>(rec, at + 8 * k) - number_at<double>(rec0, at + 8 * k);
          // Cells the recount does not touch are compared with 0, so an amount in the wrong period
          // gives a fault in both places.
          if (!same_cents(moved, want[static_cast<size_t>(k)]))
            c.fault(std::string(name) + " " + customer + (cell == 0 ? " the year before" : " period " + std::to_string(cell)) +
                    (k == 0 ? " sales" : " cost") + " moved " + money(moved) + ", the recount " + money(want[static_cast<size_t>(k)]));
        }
      }
    }
  }
  return c.done();
}

// The products' history: each product's record of each year moved by the
// recount's quantity, sales and cost in each period, reached through the
// product's pointer in INVENT, one record a product.
Result product_history(const Recount& recount, const Masters& m, const std::map<std::string, std::string>& files,
                       const std::map<std::string, std::string>& at_start, const PostingSettings& s) {
  Collector c("product history (INSA) equals the recount");
  const std::string& invent_before = file_of(at_start, "INVENT" + s.location + ".RND");
  // Bytes 224-229 are the three history pointers; all else in INVENT must be untouched, its first
  // record included.
  kept_but(c, "INVENT", *m.invent, invent_before, kProduct, 1, {{224, 229}});
  const int64_t products = whole_records(*m.invent, kProduct);
  for (int slot = 0; slot < 3; ++slot) {
    const int year = (s.fiscal_year + 99 + slot) % 100;
    char name[24];
    std::snprintf(name, sizeof name, "INSA%s%02d.RND", s.location.c_str(), year);
    const std::string& now = file_of(files, name);
    const std::string& before = file_of(at_start, name);
    const int count = now.empty() ? 0 : number_at<int16_t>(now, 1);
    if (!now.empty() && (now.size() % kHistory != 0 || count < 0 || count > whole_records(now, kHistory) - 1))
      c.fault(std::string(name) + " counts " + std::to_string(count) + " records it does not hold whole");
    std::map<int, int64_t> owner;
    for (int64_t r = 1; r <= products; ++r) {
      const std::string_view product = m.product(static_cast<int>(r));
      const int p = number_at<int16_t>(product, 224 + 2 * slot);
      const int p0 = number_at<int16_t>(nth_record(invent_before, kProduct, r), 224 + 2 * slot);
      std::string_view rec, rec0 = p0 > 0 ? nth_record(before, kHistory, p0) : std::string_view();
      const std::string what = "product " + trim(text_at(product, 1, 12)) + " (INVENT record " + std::to_string(r) + ")";
      if (p != 0) {
        if (p < 2 || p > count + 1 || (p0 != 0 && p0 != p)) {
          c.fault(what + " points to " + name + " record " + std::to_string(p));
          continue;
        }
        if (const auto [it, first] = owner.emplace(p, r); !first)
          c.fault(std::string(name) + " record " + std::to_string(p) + " belongs to two products");
        rec = nth_record(now, kHistory, p);
        // The first 14 bytes of a history record repeat the product's own.
        if (text_at(rec, 1, 14) != text_at(product, 1, 14))
          c.fault(std::string(name) + " record " + std::to_string(p) + " is not the history of " + what);
      }
      for (int period = 1; period <= 12; ++period) {
        // Looked up by INVENT record number, the key Posting used, and not by product code.
        const auto it = recount.history.find({static_cast<int>(r), year, period});
        const std::array<double, 3> want = it == recount.history.end() ? std::array<double, 3>{} : it->second;
        static const char* const kWhat[] = {" quantity", " sales", " cost"};
        for (int k = 0; k < 3; ++k) {
          // Three blocks of twelve 8-byte numbers, from 15, 111 and 207. The sales of period 3
          // stand at 15 + 96 + 16 = 127.
          const size_t at = 15 + static_cast<size_t>(k) * 96 + static_cast<size_t>(period - 1) * 8;
          const double moved = number_at<double>(rec, at) - number_at<double>(rec0, at);
          if (!same_cents(moved, want[static_cast<size_t>(k)]))
            c.fault(std::string(name) + " " + what + " period " + std::to_string(period) + kWhat[k] + " moved " +
                    money(moved) + ", the recount " + money(want[static_cast<size_t>(k)]));
        }
      }
    }
  }
  return c.done();
}

// The commissions: one profit record for each sale, return or pick-up that
// posts an amount, in its period's file, with the invoice's total, taxes,
// cost and commission; no record for anything else.
Result commissions(const Recount& recount, const std::map<std::string, std::string>& files,
                   const std::map<std::string, std::string>& at_start) {
  Collector c("commissions (ARPROF) equal the recount");
  std::map<std::string, std::vector<std::pair<int, std::string>>> found;  // invoice -> (period, record)
  // One file for each period of the three years, so the file's number is the record's period.
  for (int period = 1; period <= 36; ++period) {
    char name[16];
    std::snprintf(name, sizeof name, "ARPROF%02d.RND", period);
    const std::string& now = file_of(files, name);
    const std::string& before = file_of(at_start, name);
    // A file that is not there is no fault by itself; a record the recount wants in it shows up as
    // missing below.
    if (now.empty()) continue;
    const int count = number_at<int16_t>(now, 1), count_before = before.empty() ? 0 : number_at<int16_t>(before, 1);
    if (now.size() % kProfit != 0 || count < count_before || count > whole_records(now, kProfit) - 1) {
      c.fault(std::string(name) + " counts " + std::to_string(count) + " records it does not hold whole");
      continue;
    }
    // Starts behind the records the file held at the start, so only what posting added is
    // compared.
    for (int r = count_before + 2; r <= count + 1; ++r) {
      const std::string_view p = nth_record(now, kProfit, r);
      found[text_at(p, 17, 6)].emplace_back(period, std::string(p));
    }
  }
  std::set<std::string> invoices;
  for (const auto& [invoice, list] : recount.profits) invoices.insert(invoice);
  for (const auto& [invoice, list] : found) invoices.insert(invoice);
  for (const std::string& invoice : invoices) {
    static const std::vector<ProfitRecord> kNone;
    const auto it = recount.profits.find(invoice);
    const std::vector<ProfitRecord>& want = it == recount.profits.end() ? kNone : it->second;
    const size_t had = found.contains(invoice) ? found.at(invoice).size() : 0;
    const size_t wanted = want.size();
    // With unequal numbers there is no telling which record belongs to which, so the contents are
    // not compared.
    if (wanted != had) {
      c.fault("invoice " + invoice + " has " + std::to_string(had) + " ARPROF records, the recount " +
              std::to_string(wanted));
      continue;
    }
    for (size_t k = 0; k < wanted; ++k) {
      const ProfitRecord& w = want[k];
      // Records of one invoice are paired by position: those found in order of period and then of
      // place in the file, those wanted in order of posting.
      const auto& [period, p] = found.at(invoice)[k];
      std::string wrong;
      if (period != w.period) wrong += " period " + std::to_string(period);
      if (text_at(p, 1, 6) != w.customer || text_at(p, 7, 6) != w.customer) wrong += " customer";
      if (text_at(p, 13, 2) != w.division || text_at(p, 15, 2) != w.centre) wrong += " division";
      if (text_at(p, 23, 35) != w.name) wrong += " name";
      if (text_at(p, 58, 6) != w.date || text_at(p, 64, 3) != w.rep) wrong += " date or rep";
      // The two taxes are 4-byte reals in the file, the other amounts 8-byte ones. The number at
      // byte 99 must be 0.
      const std::pair<double, double> amounts[] = {{number_at<double>(p, 67), w.total},
                                                   {number_at<float>(p, 75), w.state},
                                                   {number_at<float>(p, 79), w.city},
                                                   {number_at<double>(p, 83), w.cost},
                                                   {number_at<double>(p, 91), w.commission},
                                                   {number_at<double>(p, 99), 0}};
      static const char* const kNames[] = {" total ", " state tax ", " city tax ", " cost ", " commission ", " spare "};
      for (size_t a = 0; a < 6; ++a)
        if (!same_cents(amounts[a].first, amounts[a].second))
          wrong += kNames[a] + money(amounts[a].first) + " (recount " + money(amounts[a].second) + ")";
      if (!wrong.empty()) c.fault("invoice " + invoice + "'s ARPROF record:" + wrong);
    }
  }
  return c.done();
}

}  // namespace

// Returns the four checks' results in a fixed order, for the way the undecided transactions went
// that fits the files best.
std::vector<Result> recount_posting(const std::vector<PostedTransaction>& posted,
                                    const std::map<std::string, std::string>& files,
                                    const std::map<std::string, std::string>& files_at_start,
                                    const PostingSettings& settings) {
  const Masters masters(files, settings);
  // Pointers into posted; a transaction's place in this list is its bit in `way` below.
  std::vector<const PostedTransaction*> undecided;
  for (const PostedTransaction& p : posted)
    if (p.undecided) undecided.push_back(&p);
  // The undecided transactions were each posted or not: the files must show
  // one of the ways they can have gone, all four files the same way. Beyond
  // a few, the ways are too many to try, and none of them is taken.
  const unsigned ways = undecided.size() <= 8 ? 1u << undecided.size() : 1u;
  // A fault is reported by the way that comes nearest: the fewest checks failed.
  std::vector<Result> nearest;
  // One more than the number of checks, so the first way tried is always taken.
  long fewest = 5;
  // With three undecided there are 8 ways: way 5, binary 101, takes the first and third as posted
  // and leaves out the second. Way 0 takes none.
  for (unsigned way = 0; way < ways; ++way) {
    // Each way starts from an empty recount, since Posting adds to what it is given.
    Recount recount;
    for (const PostedTransaction& p : posted) {
      const auto at = std::find(undecided.begin(), undecided.end(), &p);
      if (at == undecided.end() || (way & (1u << (at - undecided.begin())))) Posting(p, masters, settings).add_to(recount);
    }
    std::vector<Result> results = {open_items(recount, masters, files, files_at_start),
                                   customer_sales(recount, masters, files, files_at_start, settings),
                                   product_history(recount, masters, files, files_at_start, settings),
                                   commissions(recount, files, files_at_start)};
    const long failed = std::count_if(results.begin(), results.end(), [](const Result& r) { return !r.passed; });
    // Strictly fewer, so among equals the earliest way stays.
    if (failed < fewest) fewest = failed, nearest = std::move(results);
    if (failed == 0) break;
  }
  return nearest;
}

}  // namespace orv::soak
