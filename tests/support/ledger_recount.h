// An outside recount of what a posting run leaves in the receivables, the
// product history, the commission files and the masters it writes into
// (ARBKET, ARCUSTS, ARSALE<yy>, INSA<loc><yy>, INVENT<loc>, ARPROF<pp>) and
// of the posted marks of PSBDY, worked out afresh from the store's bytes as
// they stood before the run and the set of transactions the run marked
// posted: its own reading of every record at its byte positions, its own
// rounding, its own walk of the indexes, the customer chains and the
// commission rules, nothing of the posting code or the layouts. It also
// says which transactions it expects a run to leave unposted (an open item
// for a customer the index does not hold). Header-only, for the tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/outside_recount.h"
#include "tests/support/raw_bytes.h"

namespace orv::test::ledger {

using Files = std::map<std::string, std::string>;
using outside::rnd;
using outside::rtrim;
using outside::trim;
using raw::at;
using raw::f32;
using raw::f64;
using raw::i16;
using raw::i32;

// Exactly n characters, right-justified: "123" in 6 becomes "   123". A longer text loses its
// front, so "1234567" in 6 becomes "234567".
inline std::string rjust(const std::string& s, size_t n) {
  return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}
// The left-justified counterpart of rjust: blanks are added behind, and a longer text loses its
// end.
inline std::string pad(const std::string& s, size_t n) {
  return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}
// Positions count from 1, as in all the readers and writers here. The low byte goes first, so 258
// at position 1 is stored as 02 01; the record must already be long enough to hold both bytes.
inline void put16(std::string& r, int pos, int v) {
  const auto u = static_cast<uint16_t>(v);
  r[static_cast<size_t>(pos - 1)] = static_cast<char>(u & 0xff);
  r[static_cast<size_t>(pos)] = static_cast<char>(u >> 8);
}
// Copies the value's bytes in place without growing the record, so r must already reach position
// pos + 7.
inline void put64(std::string& r, int pos, double v) { std::memcpy(r.data() + pos - 1, &v, 8); }
inline void put32f(std::string& r, int pos, float v) { std::memcpy(r.data() + pos - 1, &v, 4); }
// Overwrites as many characters as s has, so a caller fits the text to its field first; the record
// keeps its length as long as s ends inside it.
inline void puttext(std::string& r, int pos, const std::string& s) { r.replace(static_cast<size_t>(pos - 1), s.size(), s); }

// One file of fixed records as bytes.
struct Image {
  // Not owned: it points at a string inside the file map. Map entries stay where they are when
  // others are added, so images of two files can be in use together.
  std::string* bytes;
  size_t len;
  size_t records() const { return bytes->size() / len; }
  // Never fails: a record number below 1 or past the end gives all zero bytes, and a record cut
  // short by the end of the file is filled up with them. The number is tested as well as the
  // offset, because r - 1 wraps round for 0.
  std::string rec(int r) const {
    const size_t from = static_cast<size_t>(r - 1) * len;
    if (r < 1 || from >= bytes->size()) return std::string(len, '\0');
    std::string out = bytes->substr(from, len);
    out.resize(len, '\0');
    return out;
  }
  // Writing past the end grows the file, with zero bytes in any gap. rec must be exactly len bytes
  // long, or what is replaced would not match the record.
  void put(int r, const std::string& rec) const {
    const size_t from = static_cast<size_t>(r - 1) * len;
    if (bytes->size() < from + len) bytes->resize(from + len, '\0');
    bytes->replace(from, len, rec);
  }
};

// The fixed settings of a run the recount needs: the three fiscal years'
// period ends (73 characters each, as the block holds them), the country
// code and the inventory location.
struct RunSettings {
  // In each text the twelve period ends stand from the second character on, six characters apiece,
  // and the two characters at offset 67 are the suffix of that year's file names. A blank year is
  // passed over when a date is looked up.
  std::string last_year, this_year, next_year;
  std::string country = "U";
  std::string location = "01";
  int single_period = 0;  // a single run's: every transaction goes into it
};

// An item record of a transaction with what work() derives from it. The first pass over the lines
// fills all but sales, which needs the totals of the whole transaction.
struct Line {
  std::string item;
  int product = 0;  // its INVENT record, 0 when unknown
  // Divides the price; never below 1.
  double factor = 1;
  // Both 'E' and 'I' make the line subject to the city tax; an unknown product keeps 'E'.
  char tax = 'E';
  double qty3 = 0, cost = 0, sales = 0;
  bool stock = true;
};

// All that one header and the records behind it come to. work() fills it once, and the ledger
// entries, open items, histories and profit record are then derived from it, so they rest on the
// same figures.
struct Worked {
  int r = 0;
  std::string h;
  char type = ' ';
  int sign = 1;
  std::string invoice, customer, date, division, rep, centre;
  std::string name, telephone;  // name: 23 or 30 characters; telephone 14 or empty
  std::string currency;         // of the entries: the customer's, else the country's
  std::vector<std::string> chained;
  std::vector<Line> lines;
  // rate is the share of the gross taken off by the transaction's discount and restocking charge
  // together, as a fraction and not a percentage.
  double line_total = 0, state = 0, city = 0, stock_cost = 0, nonstock_cost = 0, rate = 0;
  // received sums the payments by cash, cheque and card codes, other those with codes above the
  // cards, and deposits those with code 0. Only the first two count as money taken now.
  double received = 0, other = 0, deposits = 0, coupons = 0, kept = 0;
  // Both are keyed by payment code; code 0 never gets in.
  std::map<int, double> tender, card_discount;
  std::string gift_reference = std::string(6, ' ');
  std::string reference_text = std::string(6, ' ');  // of the last payment
  double split = 0, foreign = 0;  // cash taken in the second currency, and that currency's amount
  // 0 when the date falls outside the known periods: such a transaction is marked posted and
  // leaves no other trace.
  int period = 0;
  double commission = 0;
};

// An open item the run adds, before its kind's "CREDIT" rule.
struct Item {
  // The direction: the stored amount and the change of the customer's balance are both sign *
  // amount.
  int sign;
  double amount;
  // -1 is no item but a marker for the point at which the customer's sales are updated.
  int kind;
  std::string document, reference;
};

// Holds a working copy of the files. post() changes that copy, while the const methods read it as
// it stands; posting touches none of the fields that work() reads, so a transaction gives the same
// figures before and after it is posted.
class Recount {
 public:
  Recount(const Files& before, RunSettings settings) : before_(before), s_(std::move(settings)) {
    files_ = before;
    // Counted first because the payment codes depend on it: cards take codes 3 to count + 2, and
    // the codes above them are other tenders.
    card_count_ = cards();
    sp6_ = special(7);
    sp13_ = special(14);
    // Record 18 takes the place of record 14 when it is set, the same choice as
    // special_account(13) makes.
    if (const std::string r18 = rec("GLSPACCT.RND", 17, 18); r18[0] == '@') sp13_ = r18.substr(1, 6);
    const std::string sp = file("GLSPACCT.RND");
    if (sp.size() >= 17)
      for (int k = 1; k <= i16(sp, 1); ++k) rules_.push_back(rec("GLSPACCT.RND", 17, 49 + k));
    // Record 1 begins with the number of rules, and the rules start at record 50: a count of 2
    // reads records 50 and 51.
    const std::string reps = file("ARSALREP.RND");
    if (reps.size() >= 64) {
      // The count excludes record 1, so n rules lie in records 2 to n + 1; the size test ends the
      // loop early when the file holds fewer.
      const int n = i16(reps.substr(0, 64), 1);
      for (int r = 2; r <= n + 1 && static_cast<size_t>(r) * 64 <= reps.size(); ++r)
        reps_.push_back(reps.substr(static_cast<size_t>(r - 1) * 64, 64));
    }
  }

  // The files as a run that posted exactly the transactions at these header
  // records (in file order) leaves them.
  void post(const std::set<int>& headers) {
    // The set runs in ascending order, which is file order. The order matters: it decides the
    // numbers new records get and how open items with equal keys follow each other. Headers for
    // which left_unposted() holds must not be in the set, since open_item needs a customer record.
    for (const int r : headers) post_one(r);
  }
  const Files& files() const { return files_; }

  // Headers a batch run would post or mark, and the ones among them it must
  // leave unposted (an open item whose customer the index does not hold).
  std::vector<int> headers_to_post() const {
    std::vector<int> out;
    const std::string& body = file("PSBDY.RND");
    if (body.size() < 128) return out;
    // skip is a number of records behind record 1 to pass over: with skip 10 and count 20 the walk
    // covers records 12 to 21.
    const int count = i32(body.substr(0, 128), 1), skip = i16(body.substr(0, 128), 5);
    for (int r = skip + 2; r <= count + 1 && static_cast<size_t>(r) * 128 <= body.size();) {
      const std::string h = body.substr(static_cast<size_t>(r - 1) * 128, 128);
      // Outside a transaction the walk goes on record by record until it meets a header.
      if (h[0] != 'H') {
        ++r;
        continue;
      }
      // Only headers still marked 'N' count, and voided ones are left out although they carry that
      // mark.
      if (h[65] == 'N' && rjust(rtrim(at(h, 24, 6)), 6) != "*VOID*") out.push_back(r);
      // Steps over the header, its items and its payments: a header at record 12 with 3 items and
      // 1 payment is followed by the next one at 17.
      r += 1 + i16(h, 62) + i16(h, 64);
    }
    return out;
  }
  bool left_unposted(int r) const {
    Worked w = work(r);
    // Without a period no item would be added, so a missing customer does not hold the transaction
    // back.
    if (w.period == 0) return false;
    const std::vector<Item> items = items_of(w);
    // The sales marker alone needs no customer, as customer_sales passes over one it can't find.
    const bool any = std::any_of(items.begin(), items.end(), [](const Item& i) { return i.kind != -1; });
    return any && find_customer(w.customer) == 0;
  }
  int period_of(int r) const { return work(r).period; }

  // An entry the run adds to the period's GLBKET, in its order.
  struct Entry {
    std::string account;
    double amount;
    int kind;
    std::string journal, reference, invoice;
    // Zero except on a card's own entry, where it carries the card discount with the opposite
    // sign.
    double second;
  };
  // Gives the entries in the order a run writes them, because ledger_differences compares them one
  // by one by place. A transaction without a period has none.
  std::vector<Entry> entries_of(int r) const {
    const Worked w = work(r);
    std::vector<Entry> out;
    if (w.period == 0) return out;
    const int s = w.sign;
    std::string journal;  // of the group open, none yet
    int kind = 1;
    std::string ref(6, ' '), invoice = w.invoice;
    double second = 0;
    const auto group = [&](const char* j) { journal = j; };
    // Takes kind, ref, invoice, journal and second as they stand at the moment of the call, so
    // each must be set before the entry it belongs to. An entry made before any group is opened
    // goes into "CJ".
    const auto post = [&](const std::string& account, int sign, double amount) {
      if (journal.empty()) journal = "CJ";
      out.push_back({account, sign * amount, kind, journal, rjust(ref, 6), invoice, second});
    };
    const auto post_if_any = [&](const std::string& account, double amount) {
      if (amount != 0) post(account, 1, amount);
    };
    const auto sp = [&](int k) { return special_account(k); };
    // The last payment's reference, or "Cash" when that is blank.
    const std::string cash_ref = w.reference_text.find_first_not_of(' ') == std::string::npos ? "Cash  " : w.reference_text;
    const bool on_account = w.customer != "CASH  ";
    const double money = w.received + w.other;
    if (distributed(w)) {
      if (w.type == 'R') kind = 4;
      const double received = rnd(w.received, 2), total = rnd(w.line_total + w.state + w.city, 2);
      // A cash customer always counts as paid; one on account only when the money received covers
      // the total. other is not counted here.
      const bool paid = !on_account || received >= total;
      if (paid) {
        ref = cash_ref;
        group("CJ");
      } else {
        group("SJ");
        // Other tenders lower the amount due only when nothing was received. With total 100 and
        // other 30, due is 70; with 40 received as well, due stays 100 and the whole 70 is taken
        // off further down.
        const double other = w.received == 0 ? s * std::fabs(w.other) : 0;
        const double due = s * total - other;
        const double deposits = rnd(w.deposits, 2);
        // A pick-up whose deposits have an account of their own is split: with total 100 and
        // deposits 30, 30 goes to account 13 and the remaining 70 to account 6.
        if (w.type == 'P' && sp6_ != sp13_ && deposits > 0 && total >= deposits) {
          post(sp(13), 1, s * deposits);
          const double rest = rnd(s * (total - deposits) - other, 2);
          if (rest != 0) post(sp(6), 1, rest);
        } else if (due != 0) {
          post(sp(6), 1, due);
        }
      }
      // The lines by product line, each to its rule's accounts.
      std::vector<std::tuple<std::string, double, double>> merged;
      for (const Line& l : w.lines) {
        const std::string line = at(l.item, 65, 3);
        const double sales = s * l.sales, cost = l.stock ? s * l.cost : 0;
        // With one rule or none the product line makes no difference, so all lines are added up
        // under the first line's code.
        if (rules_.size() <= 1) {
          if (merged.empty()) merged.emplace_back(line, 0, 0);
          std::get<1>(merged[0]) += sales;
          std::get<2>(merged[0]) += cost;
          continue;
        }
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return std::get<0>(m) == line; });
        // Inserting at the upper bound keeps the product lines sorted, so the entries come in
        // order of product line and not in the order of the items.
        if (it == merged.end()) it = merged.insert(std::upper_bound(merged.begin(), merged.end(), line, [](const std::string& a, const auto& m) { return a < std::get<0>(m); }), {line, 0, 0});
        std::get<1>(*it) += sales;
        std::get<2>(*it) += cost;
      }
      for (const auto& [line, sales, cost] : merged) {
        const std::string rule = rule_for(line, w.centre);
        // Rounded after adding up, and a sum that rounds to zero makes no entry. The rule holds
        // the sales account at offset 3 and the cost account at offset 9.
        if (rnd(sales, 2) != 0) post(rule.empty() ? "" : rule.substr(3, 6), -1, rnd(sales, 2));
        if (rnd(cost, 2) != 0) post(rule.empty() ? "" : rule.substr(9, 6), 1, rnd(cost, 2));
      }
      // The counterpart of the cost entries above: they charge the stock cost by product line,
      // this takes it out of account 12 in one sum.
      if (w.stock_cost != 0) post(sp(12), -1, s * w.stock_cost);
      if (w.state != 0) post(sp(8), -1, s * w.state);
      if (w.city != 0) post(sp(9), -1, s * w.city);
      if (on_account) {
        kind = 2;
        ref = cash_ref;
        // Part payment: the invoice was entered above, and now the money is taken off the
        // customer's account in the cash journal.
        if (w.received != 0 && !paid) {
          group("CJ");
          post(sp(6), -1, s * money);
        } else if (paid) {
          // Paid in full, but not always to the cent: with total 100, received 100 and other 20,
          // the -20 left over goes to account 6.
          const double left = rnd(s * (total - w.received - w.other), 2);
          if (left != 0) post(sp(6), 1, left);
        }
      }
    }
    switch (w.type) {
      case 'P':
        if (w.deposits != 0 && w.customer == "CASH  ") {
          kind = 3;
          ref = "Cash  ";
          // Only this entry carries "CREDIT"; the number is put back at once because the tender
          // entries below belong to the invoice.
          invoice = "CREDIT";
          post(sp(13), 1, w.deposits);
          invoice = w.invoice;
        }
        break;
      case 'L':
      case 'D':
      case 'G':
        if (money != 0) {
          group("CJ");
          kind = 7;
          ref = "Cash  ";
          post(sp(13), -1, money);
        }
        break;
      case 'C': {
        // When part of the deposits is kept, all of them leave account 13 and the kept part goes
        // to account 7. With deposits 50 and 40 paid back, that is 50 and -10, and the tender
        // entries below bring the -40 that balances them.
        const double moved = w.kept != 0 ? w.deposits : money;
        if (moved != 0) {
          kind = 3;
          group("CJ");
          post(sp(13), 1, moved);
          if (w.kept != 0) {
            kind = 4;
            post(sp(7), -1, w.kept);
          }
        }
        break;
      }
      case 'X':
        if (money != 0) {
          group("CJ");
          kind = money > 0 ? 3 : 4;
          // An expense names its account in the header itself.
          post(at(w.h, 73, 6), 1, money);
        }
        break;
      default: break;
    }
    const auto t = [&](int k) {
      // Looked up with find, since w is const and a code not used must read as zero.
      const auto it = w.tender.find(k);
      return it == w.tender.end() ? 0.0 : it->second;
    };
    second = 0;
    if (t(1) + t(2) != 0) {
      kind = 2;
      ref = "Cash  ";
      // Cash partly in a second currency: with 100 in cash, split 70 and foreign 50, the second
      // bank gets 50, account 15 the difference of 20 and the cash bank the other 30.
      if (w.split != 0) {
        post_if_any(second_bank(), s * w.foreign);
        post_if_any(sp(15), s * (w.split - w.foreign));
      }
      post_if_any(cash_bank(), s * (t(1) - w.split));
      // From here on the reference is that of the cheque entry: the payment's own text if there is
      // one, else a word whose spelling depends on the country.
      if (w.reference_text.find_first_not_of(' ') != std::string::npos) ref = w.reference_text;
      else if (t(2) > 0) ref = s_.country == "B" || s_.country == "C" ? "Chq" : "Chk";
      // On a cancellation this amount goes to account 14 and not to the cash bank.
      post_if_any(w.type == 'C' ? sp(14) : cash_bank(), s * t(2));
    }
    for (int k = 3; k <= card_count_ + 2; ++k) {
      if (t(k) == 0) continue;
      const double disc = w.card_discount.contains(k) ? w.card_discount.at(k) : 0;
      ref = at(card(k), 57, 6);
      kind = 2;
      // The card's account gets the amount less the discount, and the discount follows as an entry
      // of its own: 100 with 2 discount gives 98 with second -2, then 2 with second 0.
      second = -(s * disc);
      post_if_any(at(card(k), 50, 6), s * (t(k) - disc));
      second = 0;
      post_if_any(sp(7), s * disc);
    }
    if (w.other != 0) {
      // The three codes after the cards: with 4 cards, which have codes 3 to 6, these are 7, 8 and
      // 9, and they go to accounts 13, 6 and 7.
      const int g = card_count_ + 3;
      ref = std::string(6, ' ');
      kind = s == -1 ? 4 : 3;
      post_if_any(sp(13), s * t(g));
      post_if_any(sp(6), s * t(g + 1));
      post_if_any(sp(7), s * t(g + 2));
    }
    return out;
  }
  Worked worked(int r) const { return work(r); }

 private:
  // A missing file reads as empty. The shared empty string lets callers hold a reference in both
  // cases.
  const std::string& file(const std::string& name) const {
    static const std::string none;
    const auto it = files_.find(name);
    return it == files_.end() ? none : it->second;
  }
  // r must be at least 1. Unlike Image::rec, a record that is cut short reads as all zero bytes.
  std::string rec(const std::string& name, size_t len, int r) const {
    const std::string& f = file(name);
    const size_t from = static_cast<size_t>(r - 1) * len;
    if (from + len > f.size()) return std::string(len, '\0');
    return f.substr(from, len);
  }
  // Adds an empty file when there is none yet, which new_record then begins.
  Image image(const std::string& name, size_t len) { return Image{&files_[name], len}; }

  // Records 1 and 15 are no cards: second_bank and cash_bank take their accounts from them. A
  // record with two blanks in front is not set up and gets no code.
  int cards() const {
    const std::string& f = file("PSCC.RND");
    const int n = static_cast<int>(std::lround(static_cast<double>(f.size()) / 80));
    int count = 0;
    for (int r = 2; r <= n; ++r)
      if (r != 15 && at(rec("PSCC.RND", 80, r), 1, 2) != "  ") ++count;
    return count;
  }
  // The record of card code k (3 on): the set-up cards in record order.
  std::string card(int k) const {
    const std::string& f = file("PSCC.RND");
    const int n = static_cast<int>(std::lround(static_cast<double>(f.size()) / 80));
    // Starting at 2 gives the first card found code 3. Blank records are not counted, so a code is
    // not a record number.
    int seen = 2;
    for (int r = 2; r <= n; ++r)
      if (r != 15 && at(rec("PSCC.RND", 80, r), 1, 2) != "  " && ++seen == k) return rec("PSCC.RND", 80, r);
    return std::string(80, ' ');
  }
  std::string special_account(int k) const {
    // Accounts 13 and 14 have a second place, records 18 and 19, which wins when its first byte is
    // "@". The others come from record k + 1 alone, so account 6 is read from record 7.
    if (k == 13 && rec("GLSPACCT.RND", 17, 18)[0] == '@') return rec("GLSPACCT.RND", 17, 18).substr(1, 6);
    if (k == 14 && rec("GLSPACCT.RND", 17, 19)[0] == '@') return rec("GLSPACCT.RND", 17, 19).substr(1, 6);
    return special(k + 1);
  }
  std::string cash_bank() const { return at(rec("PSCC.RND", 80, 15), 50, 6); }
  std::string second_bank() const { return at(rec("PSCC.RND", 80, 1), 30, 6); }
  // A second currency's account set, and not the cash bank.
  bool split_currency() const { return trim(second_bank()) != "" && second_bank() != cash_bank(); }
  // The distribution rule of a product line and profit centre: the only
  // one, else the fitting one of fewest "?" (a later one on a tie, an exact
  // one at once), else the first; empty without rules.
  std::string rule_for(const std::string& line, const std::string& centre) const {
    if (rules_.empty()) return "";
    if (rules_.size() == 1) return rules_[0];
    const std::string* taken = nullptr;
    int fewest = 0;
    for (const std::string& rule : rules_) {
      std::string pattern = rule.substr(0, 3);
      int wild = 0;
      for (size_t c = 0; c < 3; ++c)
        if (pattern[c] == '?') {
          pattern[c] = line[c];
          ++wild;
        }
      // A rule with a blank profit centre fits every centre.
      if (pattern != line || (rule.substr(15, 2) != centre && rule.substr(15, 2) != "  ")) continue;
      if (taken == nullptr || wild <= fewest) {
        taken = &rule;
        fewest = wild;
      }
      if (wild == 0) break;
    }
    return taken != nullptr ? *taken : rules_[0];
  }
  std::string special(int record) const {
    const std::string r = rec("GLSPACCT.RND", 17, record);
    // An account that is not set up gives "", and its entries are still made, with an empty
    // account.
    return r[0] == '@' ? r.substr(1, 6) : "";
  }

  // A two-run index of records of length len (key, data, 2-byte pointer):
  // run A from record 202, then run B from record 2, live pointers only.
  static int index_find(const std::string& index, size_t len, const std::string& key) {
    if (index.size() < len) return 0;
    const std::string first = index.substr(0, len);
    const int run_b = i16(first, 1), run_a = i16(first, 3);
    const auto look = [&](int from, int n) {
      for (int k = 0; k < n; ++k) {
        const size_t off = static_cast<size_t>(from - 1 + k) * len;
        if (off + len > index.size()) break;
        const std::string e = index.substr(off, len);
        const int p = i16(e, static_cast<int>(len) - 1);
        // A deleted entry has no positive pointer, so the search goes on past it: a key deleted in
        // run A and added again in run B is still found.
        if (e.compare(0, key.size(), key) == 0 && p > 0) return p;
      }
      return 0;
    };
    // Run A wins when the key is live in both.
    const int a = look(202, run_a);
    return a != 0 ? a : look(2, run_b);
  }
  int find_customer(const std::string& code) const {
    const int p = index_find(file("ARINDEX.RND"), 8, code);
    // A pointer beyond the end of ARCUSTS counts as not found.
    return static_cast<size_t>(p) * 350 <= file("ARCUSTS.RND").size() ? p : 0;
  }
  std::string invent_name() const { return "INVENT" + s_.location + ".RND"; }

  // The period of a date by the three years' period ends, the earliest year
  // whose end is on or after it; 0 outside them, and 0 in period 1 of the
  // last year for a month before its first period's.
  int period(const std::string& date) const {
    int found = 0;
    // From the latest year to the earliest, so that an earlier year that also fits overwrites the
    // later one. The numbers 3 to 5 give periods 1 to 12, 13 to 24 and 25 to 36.
    const std::pair<const std::string*, int> years[] = {{&s_.next_year, 5}, {&s_.this_year, 4}, {&s_.last_year, 3}};
    for (const auto& [y, n] : years) {
      if (trim(*y).empty()) continue;
      for (int i = 1; i <= 12; ++i)
        if (y->substr(static_cast<size_t>((i - 1) * 6 + 1), 6) >= date) {
          // Dates are compared as text, and the first end not before the date wins: with ends
          // "961130" and "961231" as the eleventh and twelfth of this year, "961206" is period 24.
          found = (n - 3) * 12 + i;
          break;
        }
    }
    // Any date before the first end would land in period 1, so its first four characters must
    // match that end: with "950131", "950115" stays in period 1 and "941220" gives 0.
    if (found == 1 && date.substr(0, 4) != s_.last_year.substr(1, 4)) return 0;
    return found;
  }
  const std::string& year_of(int p) const { return p <= 12 ? s_.last_year : p <= 24 ? s_.this_year : s_.next_year; }
  std::string suffix(int p) const { return year_of(p).substr(67, 2); }
  // Empty when no known year follows.
  std::string next_suffix(int p) const { return p <= 12 ? s_.this_year.substr(67, 2) : p <= 24 ? s_.next_year.substr(67, 2) : ""; }
  // Which of the three years a period lies in, from 1; in_year gives its place there. Period 13 is
  // slot 2, place 1, and period 24 is slot 2, place 12.
  static int slot(int p) { return (p - 1) / 12 + 1; }
  static int in_year(int p) { return (p - 1) % 12 + 1; }


 public:
  // The blanks at the end are part of the text: a document number is joined on directly behind it.
  static std::string type_text(char t, bool alternate) {
    switch (t) {
      case 'S': return "Sale  ";
      case 'R': return "Return  ";
      case 'L':
      case 'D': return alternate ? "Rental  " : "Layaway  ";
      case 'P': return alternate ? "Drop off " : "Pick up  ";
      case 'C': return alternate ? "CancelRen" : "CancelLwy";
      case 'G': return "Gift  ";
      case 'X': return "Expenses ";
      default: return "";
    }
  }

 private:
  // Derives a transaction in a fixed order: header, chain, name, a first pass for costs and gross,
  // the totals and taxes, a second pass for each line's sales, then the payments. The second pass
  // needs the rate and line total of the step before it. r must be a header record inside PSBDY.
  Worked work(int r) const {
    const std::string& body = file("PSBDY.RND");
    const auto brec = [&](int n) { return body.substr(static_cast<size_t>(n - 1) * 128, 128); };
    Worked w;
    w.r = r;
    w.h = brec(r);
    const std::string& h = w.h;
    w.type = h[15];
    w.sign = w.type == 'R' || w.type == 'C' || w.type == 'X' ? -1 : 1;
    w.invoice = rjust(rtrim(at(h, 24, 6)), 6);
    w.date = at(h, 30, 6);
    w.division = at(h, 14, 2);
    w.rep = at(h, 17, 3);
    w.centre = at(h, 71, 2);
    // An expense has its account number where others have the customer, so it is treated as cash.
    w.customer = w.type == 'X' ? "CASH  " : at(h, 74, 6);
    w.period = s_.single_period != 0 ? s_.single_period : period(w.date);
    // The earlier headers of a layaway's chain.
    if ((w.type == 'P' || w.type == 'C') && i32(h, 86) > 0 && i32(h, 86) < r) {
      std::vector<std::string> kept;
      int link = i32(h, 86);
      bool dropped = false;
      // At most nine headers are followed, which also ends a chain that runs in a circle.
      while (link != 0 && kept.size() < 9) {
        const std::string e = brec(link);
        if (e[0] != 'H') {
          // A link to a record that is no header makes the whole chain worthless, the numbers
          // already collected included.
          dropped = true;
          break;
        }
        kept.push_back(at(e, 24, 6));
        const int next = i32(e, 86);
        if (next == link) break;
        link = next;
      }
      if (!dropped) w.chained = kept;
    }
    // A name taken at the till wins over the customer's master record. The master's name has 30
    // characters and comes without a telephone, which lets the description in open_item start at
    // "POS".
    const int pshdr = i16(h, 69);
    w.currency = s_.country;
    if (pshdr > 0) {
      const std::string d = rec("PSHDR.RND", 128, pshdr);
      w.name = at(d, 16, 23);
      w.telephone = at(d, 92, 14);
    } else if (w.customer != "CASH  " && find_customer(w.customer) != 0) {
      w.name = at(rec("ARCUSTS.RND", 350, find_customer(w.customer)), 13, 30);
      w.currency = at(rec("ARCUSTS.RND", 350, find_customer(w.customer)), 230, 1);
    } else {
      w.name = std::string(23, ' ');
      w.telephone = std::string(14, ' ');
    }
    // The lines: pass 1's product, factor, tax code, gross and costs.
    const int items = i16(h, 62);
    const std::string& invent = file(invent_name());
    const std::string& index = file("INDEX" + s_.location + ".RND");
    double gross1 = 0, positive_cost = 0;
    for (int k = 1; k <= items; ++k) {
      Line l;
      l.item = brec(r + k);
      const std::string code = at(l.item, 2, 12);
      // The item carries the product's record number. Without one the product stays unknown, and
      // the line gets neither history nor commission.
      const int cached = i16(l.item, 79);
      if (cached > 0) {
        int p = cached;
        // The number is trusted only if that record still has the same item code; otherwise the
        // product is looked up in the index, and a pointer beyond the file gives 0.
        if (static_cast<size_t>(p) * 256 > invent.size() || invent.substr(static_cast<size_t>(p - 1) * 256, 12) != code) {
          p = index_find(index, 16, code);
          if (static_cast<size_t>(p) * 256 > invent.size()) p = 0;
        }
        l.product = p;
        if (p > 0) {
          const std::string m = invent.substr(static_cast<size_t>(p - 1) * 256, 256);
          const double f = f64(m, 216);
          l.factor = f > 1 ? f : 1;
          l.tax = m[172];
        }
      }
      l.stock = code != "NON         ";
      // Quantity times price less the line's discount, times the multiplier at 90, over the
      // factor: 2 at 10.00 with 10 percent off gives 18.00. Each line is rounded before it is
      // added.
      gross1 += rnd(f32(l.item, 49) * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / l.factor, 2);
      l.qty3 = rnd(f32(l.item, 49), 3);
      // The unit cost is rounded to five decimals first and the product to cents: 2 at 6.123456
      // becomes 2 x 6.12346 = 12.25. The factor does not enter the cost.
      l.cost = rnd(l.qty3 * f32(l.item, 90) * rnd(f64(l.item, 68), 5), 2);
      if (l.stock) {
        w.stock_cost += l.cost;
        // Only lines with a positive quantity count, since this is the base on which a package's
        // sales are shared out.
        if (l.qty3 > 0) positive_cost = rnd(positive_cost + std::fabs(l.cost), 2);
      } else {
        w.nonstock_cost += l.cost;
      }
      w.lines.push_back(l);
    }
    // A package: nothing priced after the first line, a component there.
    bool package = false;
    if (w.stock_cost != 0 && w.lines.size() > 1) {
      bool priced = false, component = false;
      for (size_t i = 1; i < w.lines.size(); ++i) {
        const Line& l = w.lines[i];
        const double g = rnd(f32(l.item, 49) * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / l.factor, 2);
        // One priced line after the first is enough to rule out a package; a line with a blank
        // code is not taken for a component.
        if (g != 0) priced = true;
        else if (at(l.item, 2, 12) != std::string(12, ' ')) component = true;
      }
      package = !priced && component;
    }
    // The totals and taxes.
    std::string city = rtrim(at(h, 58, 4));
    if (city == "Incl") city = "I";
    const bool state_extra = rtrim(at(h, 46, 8)) == "E";
    const double city_rate = f32(h, 54);
    // The discount and the restocking charge are each a percentage or an amount, as their flags
    // say, and the charge is worked on what the discount leaves: for gross 200, 10 percent is 20,
    // then 5 percent of 180 is 9, and the rate is 29 / 200 = 0.145.
    const double disc = h[39] == 'Y' ? rnd(f32(h, 36) * gross1 / 100, 2) : rnd(f32(h, 36), 2);
    const double restock = h[44] == 'Y' ? rnd((gross1 - disc) * f32(h, 41) / 100, 2) : rnd(f32(h, 41), 2);
    w.rate = gross1 == 0 ? 0 : (disc + restock) / gross1;
    double gross = 0, extra = 0, included = 0, base = 0, positive_net = 0;
    for (const Line& l : w.lines) {
      double factor = rnd(l.factor, 2);
      if (factor == 0) factor = 1;
      const double g = rnd(f32(l.item, 49) * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / factor, 2);
      gross += g;
      const double net = rnd((1 - w.rate) * g, 2);
      double tax = 0;
      if (l.tax == 'E' || l.tax == 'I') {
        // Tax on top keeps four decimals per line and is rounded only as a sum.
        if (city == "E") extra += tax = rnd(city_rate * net / 100, 4);
        // Tax inside the price is taken out of it: at 10 percent, a net of 110 holds 10.
        if (city == "I") included += tax = rnd(city_rate / (city_rate + 100) * net, 2);
      }
      // The state tax is not charged on city tax that is included in the price.
      if (l.item[75] == 'E') base += city == "I" ? net - tax : net;
      if (rnd(f32(l.item, 49), 4) > 0 && l.stock) positive_net += std::fabs(net);
    }
    if (state_extra) w.state = rnd(f32(h, 20) * base / 100, 2);
    w.city = rnd(extra, 2) + included;
    // The included tax moves from the sales to w.city, so line total plus taxes is still what the
    // customer owes.
    w.line_total = gross - disc - restock - included;
    // Pass 2: each line's sales, the last one taking what is left.
    double running = 0;
    for (size_t i = 0; i < w.lines.size(); ++i) {
      Line& l = w.lines[i];
      double factor = rnd(l.factor, 2);
      if (factor < 1) factor = 1;
      if (i + 1 == w.lines.size()) {
        // Whatever rounding leaves over lands on the last line, so the lines add up exactly: for a
        // total of 10.00 after 3.33 and 3.33 it gets 3.34.
        l.sales = w.line_total - running;
      } else if (package && l.stock && l.qty3 > 0 && positive_cost != 0) {
        // Components have no price, so a package's sales are shared by cost: a line with cost 30
        // out of 100 gets 0.3 of the net, 60 out of 200.
        l.sales = rnd(rnd(l.cost / positive_cost, 4) * positive_net, 2);
      } else {
        l.sales = rnd(l.qty3 * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / factor, 2);
        l.sales = rnd(l.sales * (1 - w.rate), 2);
        if (city == "I" && (l.tax == 'E' || l.tax == 'I') && city_rate > 0) l.sales = rnd(l.sales / (1 + city_rate / 100), 2);
      }
      running += l.sales;
      // Must come after the line's sales are known, since the commission is worked on them.
      if (l.product > 0 && (w.type == 'S' || w.type == 'R' || w.type == 'P')) commission(w, l);
    }
    // The payments.
    for (int k = 1; k <= i16(h, 64); ++k) {
      const std::string p = brec(r + items + k);
      // The code is one character, and codes above 9 go on in character order, so ":" is 10.
      const int code = p[1] - '0';
      // Rounded to five decimals and then to cents, while the tender below is rounded once. The
      // two can differ by a cent, so neither stands in for the other.
      const double a = rnd(rnd(f64(p, 19), 5), 2);
      // Set afresh by each payment, deposits included, so the last one decides, even when it
      // leaves the reference blank.
      if (code == 2) w.reference_text = rjust(trim(at(p, 3, 16)), 6);
      else if (code >= 3 && code <= card_count_ + 2) w.reference_text = at(card(code), 57, 6);
      else w.reference_text = std::string(6, ' ');
      if (code != 0) w.card_discount[code] += rnd(f32(p, 27) * rnd(f64(p, 19), 5) / 100, 2);
      if (code == 1 && split_currency()) {
        const auto number = [](const std::string& text) { return std::strtod(trim(text).c_str(), nullptr); };
        // The payment holds two figures as text, and the smaller one is taken as the foreign
        // amount. A field without a number reads as 0 and means no second currency was used.
        const double f = std::min(number(at(p, 3, 16)), number(at(p, 39, 16)));
        if (f != 0) {
          w.split += rnd(f64(p, 19), 2);
          w.foreign += f;
        }
      }
      // Deposits are money taken earlier, so they count neither as received nor as a tender.
      if (code == 0) {
        w.deposits += a;
        continue;
      }
      w.tender[code] += rnd(f64(p, 19), 2);
      if (code <= card_count_ + 2) {
        w.received += a;
      } else {
        w.other += a;
        // The last of the three codes after the cards is summed as coupons; the other two leave
        // the reference that items_of uses for the gift credit.
        if (code == card_count_ + 5) w.coupons += a;
        else w.gift_reference = rjust(trim(at(p, 3, 16)), 6);
      }
    }
    if (w.type == 'C') {
      const double kept = rnd(w.deposits - (w.received + w.other), 2);
      if (kept > 0) {
        w.kept = kept;
        // received is raised to the full deposits while the tenders keep what was really paid
        // back; the ledger entries need both figures.
        w.received = w.deposits;
      }
    }
    return w;
  }

  // The representative's best-fitting rule for the line, and its tier.
  void commission(Worked& w, const Line& l) const {
    const std::string line = at(l.item, 65, 3);
    std::optional<std::string> taken;
    int fewest = 0;
    for (const std::string& rep : reps_) {
      if (at(rep, 1, 3) != w.rep) continue;
      // Fits product lines in the way rule_for does, but among this representative's rules only
      // and with no rule to fall back on: without a fit the line earns nothing.
      std::string pattern = at(rep, 30, 3);
      int wild = 0;
      for (size_t c = 0; c < 3; ++c)
        if (pattern[c] == '?') {
          pattern[c] = line[c];
          ++wild;
        }
      if (pattern != line) continue;
      if (!taken || wild <= fewest) {
        taken = rep;
        fewest = wild;
      }
      if (wild == 0) break;
    }
    if (!taken) return;
    const std::string& rule = *taken;
    // The discount the customer got in all, in percent: 10 on the line and a rate of 0.05 on the
    // transaction make 15.
    const double d = rnd(rnd(f32(l.item, 61) / 100 + w.rate, 3) * 100, 2);
    const auto limit = [&](int tier) { return rnd(f32(rule, 37 + (tier - 1) * 8), 2); };
    const auto rate_of = [&](int tier) { return f32(rule, 33 + (tier - 1) * 8); };
    double rate = 0;
    // The first limit includes its own value, the later ones don't. With limits 10, 20, 30 and 40,
    // a discount of 10 earns the first rate, 20 the third and 40 nothing. When the fourth limit is
    // 0, a discount beyond the others earns the first rate.
    if (d <= limit(1)) rate = rate_of(1);
    else if (d < limit(2)) rate = rate_of(2);
    else if (d < limit(3)) rate = rate_of(3);
    else if (d < limit(4)) rate = rate_of(4);
    else if (limit(4) != 0) return;
    else rate = rate_of(1);
    switch (rule[28]) {
      case '2':
      case '3': w.commission += rate * l.sales / 100; break;
      case '4':
      case '5': w.commission += rate * (l.sales - l.cost) / 100; break;
      case '6':
      // Set and not added, so two such lines pay the amount once; the other kinds add up over the
      // lines.
      case '7': w.commission = rate; break;
      default: break;
    }
  }

  // Whether the transaction has sales, cost or tax to spread over accounts; layaways,
  // cancellations, gifts and expenses never do.
  bool distributed(const Worked& w) const {
    return (w.type == 'S' || w.type == 'R' || w.type == 'P') &&
           !(w.line_total == 0 && w.stock_cost == 0 && w.state + w.city == 0);
  }

  // The open items of a transaction, in the order they are added, with the
  // customer sales update after the items it follows (-1 in kind).
  std::vector<Item> items_of(const Worked& w) const {
    std::vector<Item> out;
    const int s = w.sign;
    const bool on_account = w.customer != "CASH  ";
    std::string doc = w.invoice, ref(6, ' ');
    int kind = 1;
    // A return is filed as a credit, with its own number as the reference.
    if (w.type == 'R') {
      kind = 4;
      doc = "CREDIT";
      ref = w.invoice;
    }
    if (distributed(w)) {
      const double received = rnd(w.received, 2), total = rnd(w.line_total + w.state + w.city, 2);
      const bool paid = !on_account || received >= total;
      if (paid) {
        if (on_account) {
          // A sale paid at once still goes through the account: for 100 the items are +100 and
          // then -100, with the sales update between them.
          out.push_back({1, s * total, kind, doc, ref});
          out.push_back({0, 0, -1, "", ""});
        }
      } else {
        const double other = w.received == 0 ? s * std::fabs(w.other) : 0;
        const double due = s * total - other;
        const double deposits = rnd(w.deposits, 2);
        if ((w.type == 'P' && sp6_ != sp13_ && deposits > 0 && total >= deposits) || due != 0)
          out.push_back({1, due, kind, doc, ref});
        out.push_back({0, 0, -1, "", ""});  // the customer's sales, whatever is left on account
      }
      if (on_account && w.received != 0) out.push_back({-1, s * (w.received + w.other), 2, doc, ref});
    }
    const double money = w.received + w.other;
    if (w.type == 'P' && w.deposits != 0 && w.customer == "CASH  ") out.push_back({1, w.deposits, 3, w.invoice, w.invoice});
    if ((w.type == 'L' || w.type == 'D' || w.type == 'G') && money != 0) out.push_back({-1, money, 7, "CREDIT", w.invoice});
    if (w.type == 'C') {
      const double moved = w.kept != 0 ? w.deposits : money;
      // A cancellation refers to the header its chain reaches first, or to itself when there is no
      // chain.
      if (moved != 0)
        out.push_back({1, moved, 3, "CREDIT", w.chained.empty() ? w.invoice : rjust(trim(w.chained[0]), 6)});
    }
    if (w.other != 0) {
      const int g = card_count_ + 3;
      const auto t = [&](int k) {
        const auto it = w.tender.find(k);
        return it == w.tender.end() ? 0.0 : it->second;
      };
      // Gift and account credits become one item; coupons are left out of it.
      const double amount = rnd(s * (t(g) + t(g + 1)), 2);
      if (amount != 0)
        out.push_back({1, amount, s == -1 ? 4 : 3, "CREDIT", w.gift_reference.find_first_not_of(' ') == std::string::npos ? w.invoice : w.gift_reference});
    }
    return out;
  }

  void post_one(int r) {
    Worked w = work(r);
    Image body = image("PSBDY.RND", 128);
    std::string h = body.rec(r);
    // The mark is set before the period is looked at, so a transaction outside the known periods
    // is marked as well.
    h[65] = 'Y';
    body.put(r, h);
    if (w.period == 0) return;
    // The product history of each known line.
    if (w.type == 'S' || w.type == 'R' || w.type == 'P')
      for (const Line& l : w.lines)
        if (l.product > 0) history(w, l);
    // In the order of items_of, which fixes the records new items take in ARBKET and the moment of
    // the sales update.
    for (const Item& item : items_of(w)) {
      if (item.kind == -1) customer_sales(w);
      else open_item(w, item);
    }
    if (distributed(w)) profit_record(w);
  }

  // Record 1's count raised by one, the rest of record 1 blanks; the new
  // record's number (the records run from 2 to the count + 1).
  static int new_record(Image& f) {
    std::string first = f.rec(1);
    // A new file starts from 0: its first record gets number 2 and the count becomes 1. A count of
    // 5 becomes 6, and the new record is 7.
    const int n = f.records() == 0 ? 0 : i16(first, 1);
    first.assign(f.len, ' ');
    put16(first, 1, n + 1);
    f.put(1, first);
    return n + 2;
  }

  // Adds a line to its product's history for the year. The product record holds one pointer per
  // year, at 224, 226 and 228, and a missing record is made and linked first.
  void history(const Worked& w, const Line& l) {
    Image invent = image(invent_name(), 256);
    Image insa = image("INSA" + s_.location + suffix(w.period) + ".RND", 400);
    std::string product = invent.rec(l.product);
    const int pointer_at = 224 + (slot(w.period) - 1) * 2;
    int p = i16(product, pointer_at);
    std::string hist;
    if (p == 0) {
      p = new_record(insa);
      put16(product, pointer_at, p);
      invent.put(l.product, product);
      hist = insa.rec(p);
      // Clears the figures; the 14 bytes in front of them are written just below.
      hist.replace(14, 384, std::string(384, '\0'));
    } else {
      hist = insa.rec(p);
    }
    puttext(hist, 1, at(product, 1, 14));
    const int i = in_year(w.period);
    // Three blocks of twelve reals, for quantity, sales and cost: the third period of a year is at
    // 31, 127 and 223.
    const int q = 15 + (i - 1) * 8, sa = 111 + (i - 1) * 8, c = 207 + (i - 1) * 8;
    put64(hist, q, rnd(rnd(f64(hist, q), 5) + w.sign * l.qty3, 2));
    put64(hist, sa, rnd(rnd(f64(hist, sa), 5) + w.sign * l.sales, 2));
    // Unlike quantity and sales, the cost is added without rounding.
    put64(hist, c, f64(hist, c) + w.sign * l.cost);
    insa.put(p, hist);
  }

  // Adds one item to ARBKET and to the customer's chain, which is sorted by document and runs from
  // the pointer at 306 through the links at 102. The customer must be in the index, as its record
  // is written back.
  void open_item(const Worked& w, const Item& it) {
    Image custs = image("ARCUSTS.RND", 350);
    Image bket = image("ARBKET.RND", 103);
    const int c = find_customer(w.customer);
    std::string cust = custs.rec(c);
    std::string first = bket.rec(1);
    const int count = bket.records() == 0 ? 0 : i16(first, 1);
    const std::string doc = rjust(it.document, 6), ref = rjust(it.reference, 6);
    // After every item whose key is not above the new one.
    int before = 0;
    for (int at_item = i16(cust, 306); at_item != 0;) {
      const std::string e = bket.rec(at_item);
      const bool credits = doc == "CREDIT" && at(e, 26, 6) == "CREDIT";
      // Numbers are right-justified, so they sort as text: "   999" before "  1000", and both
      // before "CREDIT". Credits are sorted among themselves by reference. Stopping only at a
      // greater key puts a new item behind its equals.
      if (credits ? at(e, 39, 6) > ref : at(e, 26, 6) > doc) break;
      before = at_item;
      at_item = i16(e, 102);
    }
    put64(cust, 294, rnd(rnd(f64(cust, 294), 5) + it.sign * it.amount, 2));
    put16(first, 1, count + 1);
    puttext(first, 3, "    ");
    bket.put(1, first);
    // Record 1 is no item, so the item numbered count + 1 lies one record further on.
    const int n = count + 2;  // the new count + 1
    std::string e(103, ' ');
    puttext(e, 1, w.customer);
    puttext(e, 7, w.customer);
    puttext(e, 13, w.division);
    puttext(e, 15, at(cust, 199, 2));
    puttext(e, 17, at(cust, 230, 1));
    puttext(e, 18, w.date);
    // A receipt filed as a credit changes its kind from 2 to 3.
    put16(e, 24, it.kind == 2 && doc == "CREDIT" ? 3 : it.kind);
    puttext(e, 26, doc);
    puttext(e, 39, ref);
    put64(e, 45, it.sign * it.amount);
    put64(e, 53, 1);
    puttext(e, 61, pad((w.telephone + "POS " + type_text(w.type, w.h[81] == 'Y') + doc).substr(0, 30), 30));
    puttext(e, 91, w.rep);
    put64(e, 94, it.sign * it.amount);
    put16(e, 102, 0);
    const int head = i16(cust, 306);
    // Three cases: the first item of the customer, one behind an existing item, whose link it
    // takes over, and one before the old head. The last two must copy the old link before
    // overwriting it, or the rest of the chain would be lost.
    if (head == 0) {
      put16(cust, 306, n);
    } else if (before != 0) {
      std::string b = bket.rec(before);
      put16(e, 102, i16(b, 102));
      put16(b, 102, n);
      bket.put(before, b);
    } else {
      put16(e, 102, head);
      put16(cust, 306, n);
    }
    bket.put(n, e);
    custs.put(c, cust);
    if (w.type != 'P' || w.chained.empty()) return;
    // The layaway's deposit credits join the pick-up's invoice, behind its item.
    for (const std::string& chained : w.chained) {
      const std::string wanted = rjust(trim(chained), 6);
      // Read again each time, because the round before may have moved the head of the chain.
      cust = custs.rec(c);
      int prev = 0, deposit = 0;
      for (int at_item = i16(cust, 306); at_item != 0; at_item = i16(bket.rec(at_item), 102)) {
        const std::string d = bket.rec(at_item);
        // A deposit is a credit of kind 7 whose reference is the earlier layaway's number. prev is
        // left at the item before it, 0 when it heads the chain.
        if (i16(d, 24) == 7 && at(d, 26, 6) == "CREDIT" && at(d, 39, 6) == wanted) {
          deposit = at_item;
          break;
        }
        prev = at_item;
      }
      if (deposit == 0) continue;
      std::string d = bket.rec(deposit);
      put16(d, 24, 4);
      puttext(d, 26, doc);
      std::string added = bket.rec(n);
      // Already right behind the new item, so only its kind and document change.
      if (i16(added, 102) == deposit) {
        bket.put(deposit, d);
        continue;
      }
      // Taken out of its old place first, by linking the item before it, or the head, to the one
      // after it.
      if (prev != 0) {
        std::string p = bket.rec(prev);
        put16(p, 102, i16(d, 102));
        bket.put(prev, p);
      } else {
        put16(cust, 306, i16(d, 102));
        custs.put(c, cust);
      }
      added = bket.rec(n);
      // Put in directly behind the new item, so of two deposits moved in turn the second stands
      // before the first.
      put16(d, 102, i16(added, 102));
      put16(added, 102, deposit);
      bket.put(deposit, d);
      bket.put(n, added);
    }
  }

  void customer_sales(const Worked& w) {
    if (w.customer == "CASH  ") return;
    const int c = find_customer(w.customer);
    if (c == 0) return;
    // Adds the transaction to one year's sales record of the customer, and makes and links the
    // record when the pointer is 0. Cell 0 is the pair of totals at 13, cells 1 to 12 are the
    // periods from 29 on, each with sales and then cost.
    const auto add = [&](const std::string& yy, int pointer_slot, int cell) {
      Image custs = image("ARCUSTS.RND", 350);
      Image sale = image("ARSALE" + yy + ".RND", 220);
      std::string cust = custs.rec(c);
      const int pointer_at = 314 + (pointer_slot - 1) * 2;
      int p = i16(cust, pointer_at);
      std::string r;
      if (p == 0) {
        p = new_record(sale);
        put16(cust, pointer_at, p);
        custs.put(c, cust);
        r.assign(220, '\0');
      } else {
        r = sale.rec(p);
      }
      puttext(r, 1, at(cust, 1, 12));
      const int at_sales = cell == 0 ? 13 : 29 + (cell - 1) * 16;
      put64(r, at_sales, f64(r, at_sales) + w.sign * w.line_total);
      put64(r, at_sales + 8, f64(r, at_sales + 8) + w.sign * w.stock_cost);
      sale.put(p, r);
    };
    add(suffix(w.period), slot(w.period), in_year(w.period));
    // The following year's file keeps this year's total in its cell 0. Period 14 goes to slot 2 at
    // 45 and also to slot 3 at 13. The last year has no follower, which keeps the slot within 3.
    if (w.period <= 24 && trim(next_suffix(w.period)) != "") add(next_suffix(w.period), slot(w.period) + 1, 0);
  }

  void profit_record(const Worked& w) {
    Image prof = image("ARPROF" + std::string(w.period < 10 ? "0" : "") + std::to_string(w.period) + ".RND", 106);
    std::string first = prof.rec(1);
    // Records are added at the end as in new_record, but here the rest of record 1 is kept as it
    // was.
    const int count = prof.records() == 0 ? 0 : i16(first, 1);
    std::string r(106, ' ');
    puttext(r, 1, w.customer);
    puttext(r, 7, w.customer);
    puttext(r, 13, w.division);
    puttext(r, 15, w.centre);
    puttext(r, 17, rjust(rtrim(w.invoice), 6));
    puttext(r, 23, pad(trim(w.name).empty() ? "POS cash sale" : w.name, 35));
    puttext(r, 58, w.date);
    puttext(r, 64, w.rep);
    const int s = w.sign;
    put64(r, 67, s * (w.line_total + w.state + w.city));
    put32f(r, 75, static_cast<float>(s * w.state));
    put32f(r, 79, static_cast<float>(s * w.city));
    put64(r, 83, s * (w.stock_cost + w.nonstock_cost));
    put64(r, 91, s * w.commission);
    put64(r, 99, 0);
    prof.put(count + 2, r);
    put16(first, 1, count + 1);
    prof.put(1, first);
  }

  Files before_, files_;
  RunSettings s_;
  int card_count_ = 0;
  // Compared with each other to see whether deposits have an account apart from the customers'
  // one.
  std::string sp6_, sp13_;
  std::vector<std::string> reps_, rules_;
};

// The 8-byte and 4-byte reals of a record of the file, by its name (their
// positions, widths): compared as numbers, the rest byte for byte.
inline std::vector<std::pair<int, int>> reals_of(const std::string& name, int record) {
  std::vector<std::pair<int, int>> out;
  // Record 1 begins with the count and is compared byte for byte.
  if (record == 1) return out;
  if (name == "ARBKET.RND") out = {{45, 8}, {53, 8}, {94, 8}};
  else if (name == "ARCUSTS.RND") out = {{294, 8}};
  else if (name.starts_with("ARPROF")) out = {{67, 8}, {75, 4}, {79, 4}, {83, 8}, {91, 8}, {99, 8}};
  else if (name.starts_with("ARSALE")) for (int p = 13; p < 220; p += 8) out.push_back({p, 8});
  else if (name.starts_with("INSA")) for (int p = 15; p < 399; p += 8) out.push_back({p, 8});
  return out;
}
// 128 is the length of PSBDY's records and also the answer for any name not listed.
inline size_t record_length_of(const std::string& name) {
  if (name == "ARBKET.RND") return 103;
  if (name == "ARCUSTS.RND") return 350;
  if (name.starts_with("ARPROF")) return 106;
  if (name.starts_with("ARSALE")) return 220;
  if (name.starts_with("INSA")) return 400;
  if (name.starts_with("INVENT")) return 256;
  return 128;
}

// Bytes as text, the others as \xNN.
inline std::string shown_bytes(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c >= 32 && c < 127) {
      out += c;
    } else {
      char hex[8];
      // The cast keeps a byte above 7Fh from being widened as a negative number, which would print
      // eight digits and overrun the two meant here.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out + "\"";
}

// Where two images of a file differ: the record and byte, with both values;
// empty when they agree (reals to a millionth of a cent).
inline std::string differences(const std::string& name, const std::string& want, const std::string& got) {
  std::ostringstream out;
  const size_t len = record_length_of(name);
  if (want.size() != got.size()) out << name << ": " << got.size() << " bytes, recounted " << want.size() << "; ";
  // Only whole records that both sides have are compared; a difference in length has been noted
  // above.
  const size_t records = std::min(want.size(), got.size()) / len;
  int shown = 0;
  // Stops after about six findings; the limit is tested between records, so the last one may add
  // several.
  for (size_t r = 1; r <= records && shown < 6; ++r) {
    const std::string a = want.substr((r - 1) * len, len), b = got.substr((r - 1) * len, len);
    if (a == b) continue;
    // One flag per position, counted from 1, marks the bytes of reals so that the byte comparison
    // leaves them out.
    std::vector<bool> real(len + 1, false);
    for (const auto& [pos, width] : reals_of(name, static_cast<int>(r))) {
      for (int k = 0; k < width; ++k) real[static_cast<size_t>(pos + k)] = true;
      const double x = width == 8 ? f64(a, pos) : f32(a, pos), y = width == 8 ? f64(b, pos) : f32(b, pos);
      // Two NaNs agree, while one alone is reported because the negated test is then true. The
      // tolerance grows with values above 1: it is 1e-5 at 1000.
      if (!(std::isnan(x) && std::isnan(y)) && !(std::fabs(x - y) <= 1e-8 * std::max(1.0, std::fabs(x)))) {
        out << name << " record " << r << " real at " << pos << ": " << y << ", recounted " << x << "; ";
        ++shown;
      }
    }
    for (size_t p = 1; p <= len; ++p)
      if (!real[p] && a[p - 1] != b[p - 1]) {
        // Shows up to twelve bytes from the first difference and then leaves the record.
        out << name << " record " << r << " byte " << p << ": " << shown_bytes(b.substr(p - 1, std::min<size_t>(12, len - p + 1)))
            << ", recounted " << shown_bytes(a.substr(p - 1, std::min<size_t>(12, len - p + 1))) << "; ";
        ++shown;
        break;
      }
  }
  return out.str();
}


// The general ledger a run leaves, held against the run's own rules for
// every entry it added (the records past each GLBKET file's count before):
// its fixed fields and those of its transaction (found by invoice number,
// "CREDIT" entries by their neighbours'), its place in the chain of its
// account's budget record and period, and the balances of GLBUDGET, which
// change by the entries' amounts from their period on (to the end of their
// year for an account of year-end class "I"); every other byte of both
// files as it was. Empty when all agree.
inline std::string ledger_differences(const Files& before, const Files& after, const Recount& recount,
                                      const std::set<int>& posted) {
  std::ostringstream out;
  const auto file = [](const Files& f, const std::string& name) {
    const auto it = f.find(name);
    return it == f.end() ? std::string() : it->second;
  };
  const auto rec = [](const std::string& f, size_t len, int r) {
    const size_t from = static_cast<size_t>(r - 1) * len;
    return from + len <= f.size() ? f.substr(from, len) : std::string(len, '\0');
  };
  std::map<std::string, Worked> by_invoice;
  for (const int r : posted) {
    Worked w = recount.worked(r);
    // Transactions without a period are left out, as they may have no entries.
    if (w.period != 0) by_invoice[w.invoice] = w;
  }
  const std::string accounts = file(before, "GLACCTS.RND");
  // The budget record of an account and division key, and the account's class.
  const auto budget_of = [&](const std::string& key, char& year_end) {
    for (size_t r = 1; r * 253 <= accounts.size(); ++r) {
      const std::string a = accounts.substr((r - 1) * 253, 253);
      if (a.compare(0, 6, key, 0, 6) != 0) continue;
      year_end = a[40];
      // An account record has 34 cells of six bytes, each with a four-character division key and
      // the number of its budget record: the second cell has its key at 56 and its number at 60.
      // When no cell fits, the search goes on to a later record of the same account.
      for (int c = 0; c < 34; ++c)
        if (at(a, 50 + c * 6, 4) == key.substr(6, 4) && i16(a, 54 + c * 6) > 0) return static_cast<int>(i16(a, 54 + c * 6));
    }
    return 0;
  };
  // A cell holds the balance and then the first and last entry of the period's chain. The first
  // twelve lie 16 bytes apart from 19 on, the others 24 apart from 219 on, so period 12 is at 195
  // and period 14 at 243.
  const auto cell_at = [](int p) { return p <= 12 ? 19 + (p - 1) * 16 : 211 + (p - 13) * 24 + 8; };
  const std::string budgets_before = file(before, "GLBUDGET.RND"), budgets_after = file(after, "GLBUDGET.RND");
  if (budgets_before.size() != budgets_after.size()) out << "GLBUDGET.RND changed its length; ";
  std::map<int, std::map<int, double>> added;                 // budget record -> period -> amount
  std::map<std::pair<int, int>, std::vector<int>> chains;     // (budget record, period) -> new entries
  std::map<int, char> year_end_of;
  std::set<std::pair<int, int>> relinked;                     // (period, old last entry)
  for (const auto& [name, bytes] : after) {
    if (!name.starts_with("GLBKET") || name.size() != 12 || bytes.empty()) continue;
    const int p = std::stoi(name.substr(6, 2));
    const std::string was = file(before, name);
    // The old count separates old entries from new: with 5 before and 8 after, the new ones are
    // records 7 to 9.
    const int from = was.size() >= 160 ? i32(was.substr(0, 160), 1) : 0;
    const std::string first = rec(bytes, 160, 1);
    const int to = i32(first, 1);
    if (bytes.size() < static_cast<size_t>(to + 1) * 160) out << name << " holds fewer entries than its count; ";
    if (was.size() >= 160 && (first.substr(32) != was.substr(32, 128) || first.substr(8, 4) != was.substr(8, 4) ||
                              first.substr(20, 12) != was.substr(20, 12)))
      out << name << " record 1 changed beside its count, batch and journal numbers; ";
    if (was.size() >= 160 && f32(first, 5) < f32(was, 5)) out << name << " batch number went back; ";
    // The entries themselves, in the order the transactions post them.
    std::vector<Recount::Entry> want;
    // Same order as the posting, since the comparison goes by place.
    for (const int r : posted)
      if (recount.period_of(r) == p)
        for (const Recount::Entry& x : recount.entries_of(r)) want.push_back(x);
    if (static_cast<int>(want.size()) != to - from)
      out << name << ": " << to - from << " new entries, recounted " << want.size() << "; ";
    for (int e = from + 2; e <= to + 1 && static_cast<size_t>(e - from - 2) < want.size(); ++e) {
      const std::string g = rec(bytes, 160, e);
      const Recount::Entry& x = want[static_cast<size_t>(e - from - 2)];
      if (at(g, 1, 6) != x.account || std::fabs(f64(g, 25) - x.amount) > 1e-9 || i16(g, 93) != x.kind ||
          at(g, 75, 2) != x.journal || at(g, 87, 6) != x.reference || at(g, 81, 6) != x.invoice ||
          std::fabs(f64(g, 95) - x.second) > 1e-9) {
        out << name << " entry " << e << ": " << at(g, 1, 6) << " " << f64(g, 25) << " kind " << i16(g, 93) << " "
            << at(g, 75, 2) << " \"" << at(g, 87, 6) << "\" " << at(g, 81, 6) << " " << f64(g, 95) << ", recounted "
            << x.account << " " << x.amount << " kind " << x.kind << " " << x.journal << " \"" << x.reference << "\" "
            << x.invoice << " " << x.second << "; ";
        // Once one entry is out of step the ones behind it would differ too, so only the first is
        // reported.
        break;
      }
    }
    std::string last_invoice;
    std::map<float, std::string> journal_of_batch;  // a group's journal code and number
    float last_batch = 0;
    for (int e = from + 2; e <= to + 1; ++e) {
      const std::string g = rec(bytes, 160, e);
      const std::string where = name + " entry " + std::to_string(e) + ": ";
      // Several of these are copies within the entry: the date, the amount and the customer each
      // stand in two places and must agree.
      if (at(g, 13, 2) != "PS" || at(g, 15, 6) != at(g, 103, 6) || f64(g, 109) != f64(g, 25) || f64(g, 117) != 0 ||
          at(g, 63, 6) != at(g, 69, 6) || at(g, 141, 7) != "       " || g[11] != ' ')
        out << where << "its fixed fields; ";
      const int kind = i16(g, 93);
      if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 7) out << where << "kind " << kind << "; ";
      if (at(g, 75, 2) != "SJ" && at(g, 75, 2) != "CJ") out << where << "journal " << at(g, 75, 2) << "; ";
      // A batch number must be one this run gave: above the old last number and not above the new
      // one.
      if (f32(g, 21) > f32(first, 5) || (was.size() >= 160 && f32(g, 21) <= f32(was, 5))) out << where << "batch " << f32(g, 21) << "; ";
      // One group: one batch number, one journal code and number; the
      // groups in the order of their numbers, each journal's numbers
      // inside what record 1 says it gave.
      const float batch = static_cast<float>(f32(g, 21));
      const std::string journal = at(g, 75, 2) + std::to_string(f32(g, 77));
      // The first entry of a batch sets its journal; emplace leaves it unchanged for later ones,
      // which must then match it.
      if (!journal_of_batch.emplace(batch, journal).second && journal_of_batch[batch] != journal)
        out << where << "batch " << batch << " in two journals; ";
      if (batch < last_batch) out << where << "batch " << batch << " after " << last_batch << "; ";
      last_batch = batch;
      const int last_of_journal = at(g, 75, 2) == "SJ" ? 13 : 17;
      if (f32(g, 77) > f32(first, last_of_journal) || (was.size() >= 160 && f32(g, 77) <= f32(was, last_of_journal)))
        out << where << at(g, 75, 2) << " number " << f32(g, 77) << "; ";
      // Its transaction.
      std::string invoice = at(g, 81, 6);
      const bool credit = invoice == "CREDIT";
      // A "CREDIT" entry names no transaction, so it is held to belong to the one matched last
      // before it.
      const auto it = by_invoice.find(credit ? last_invoice : invoice);
      if (it == by_invoice.end()) {
        out << where << "invoice " << invoice << " is not a posted transaction of this period; ";
      } else {
        const Worked& w = it->second;
        last_invoice = w.invoice;
        if (w.period != p) out << where << "in period " << p << ", its transaction in " << w.period << "; ";
        std::string text;
        if (w.customer == "CASH  ")
          text = rtrim(w.name).empty() ? "POS " + rtrim(Recount::type_text(w.type, w.h[81] == 'Y')) + invoice : rtrim(w.name) + " inv #" + invoice;
        else
          text = w.customer + " POS inv# " + invoice;
        if (at(g, 33, 30) != pad(text.substr(0, 30), 30)) out << where << "description \"" << at(g, 33, 30) << "\", recounted \"" << text << "\"; ";
        if (at(g, 15, 6) != w.date || at(g, 63, 6) != w.customer || at(g, 148, 3) != w.rep || g[10] != w.currency[0])
          out << where << "date, customer, rep or currency of " << w.invoice << "; ";
        if (std::fabs(f64(g, 125) - w.nonstock_cost) > 1e-9 || std::fabs(f64(g, 133) - w.commission) > 1e-9)
          out << where << "non-stock cost " << f64(g, 125) << " and commission " << f64(g, 133) << ", recounted "
              << w.nonstock_cost << " and " << w.commission << "; ";
      }
      char year_end = ' ';
      const int b = budget_of(at(g, 1, 10), year_end);
      if (b == 0) {
        out << where << "no budget record of " << at(g, 1, 10) << "; ";
        continue;
      }
      year_end_of[b] = year_end;
      added[b][p] += f64(g, 25);
      // Entries are visited in ascending order, so each list is already in the order its links
      // must have.
      chains[{b, p}].push_back(e);
    }
    // The chains: the new entries of each record and period one after the
    // other behind the old last entry.
    for (const auto& [key, entries] : chains) {
      // The map collects the chains of all periods, and each is checked against the file of its
      // own period.
      if (key.second != p) continue;
      const std::string cb = rec(budgets_before, 800, key.first), ca = rec(budgets_after, 800, key.first);
      const int c = cell_at(p);
      const int old_first = i32(cb, c + 8), old_last = i32(cb, c + 12);
      const int new_first = i32(ca, c + 8), new_last = i32(ca, c + 12);
      const std::string where = "GLBUDGET record " + std::to_string(key.first) + " period " + std::to_string(p) + ": ";
      // A chain that had entries keeps its first one; an empty one starts with the first new
      // entry. The last must be the newest in both cases.
      if (new_first != (old_first == 0 ? entries.front() : old_first) || new_last != entries.back())
        out << where << "first and last entries " << new_first << ", " << new_last << "; ";
      if (old_last != 0) {
        // Remembered so that the check of the old entries below allows this one link to change.
        relinked.insert({p, old_last});
        if (i32(rec(bytes, 160, old_last), 151) != entries.front()) out << where << "old last entry not linked on; ";
      }
      // Each new entry must point to the next of its chain, and the last one to 0.
      for (size_t k = 0; k < entries.size(); ++k)
        if (i32(rec(bytes, 160, entries[k]), 151) != (k + 1 < entries.size() ? entries[k + 1] : 0))
          out << where << "entry " << entries[k] << " links on to " << i32(rec(bytes, 160, entries[k]), 151) << "; ";
    }
    // Every older entry as it was, but for the link of a chain's old end.
    for (int e = 2; e <= from + 1; ++e) {
      std::string g = rec(bytes, 160, e), o = rec(was, 160, e);
      if (relinked.contains({p, e})) {
        // The link is blanked on both sides, so the rest of the entry is still compared.
        g.replace(150, 4, 4, '\0');
        o.replace(150, 4, 4, '\0');
      }
      if (g != o) out << name << " old entry " << e << " changed; ";
    }
  }
  // The balances, and every other byte of GLBUDGET.
  for (size_t r = 1; r * 800 <= std::min(budgets_before.size(), budgets_after.size()); ++r) {
    const int b = static_cast<int>(r);
    std::string was = rec(budgets_before, 800, b), now = rec(budgets_after, 800, b);
    for (int q = 1; q <= 36; ++q) {
      // An entry raises the balance of its own period and all later ones; for class "I" it stops
      // at the year's end. One in period 10 reaches 10 to 36, or 10 to 12 for that class.
      double sum = 0;
      if (added.contains(b))
        for (const auto& [p, amount] : added.at(b))
          if (p <= q && (year_end_of[b] != 'I' || (p - 1) / 12 == (q - 1) / 12)) sum += amount;
      const int c = cell_at(q);
      if (std::fabs(f64(now, c) - f64(was, c) - sum) > 1e-6)
        out << "GLBUDGET record " << b << " period " << q << " balance " << f64(now, c) << ", was " << f64(was, c)
            << ", entries " << sum << "; ";
      const bool chained = chains.contains({b, q});
      // Puts the old bytes back over what may have changed, so the comparison below sees only the
      // rest. The chain's two links are covered only where entries were added, so a link changed
      // elsewhere is still reported.
      for (int k = 0; k < (chained ? 16 : 8); ++k) now[static_cast<size_t>(c - 1 + k)] = was[static_cast<size_t>(c - 1 + k)];
    }
    if (now != was) out << "GLBUDGET record " << b << " changed outside its balances and chains; ";
  }
  return out.str();
}

}  // namespace orv::test::ledger
