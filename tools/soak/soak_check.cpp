#include "tools/soak/soak_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "tools/soak/check_tools.h"
#include "tools/soak/posting_recount.h"

namespace orv::soak {

namespace {

constexpr size_t kRecord = 128;
constexpr size_t kEventLine = 80;
constexpr size_t kEntry = 160;

std::string_view field(std::string_view record, size_t pos, size_t width) { return record.substr(pos - 1, width); }

std::string_view record_at(const std::string& file, size_t length, int64_t record) {
  return std::string_view(file).substr(static_cast<size_t>(record - 1) * length, length);
}
int64_t records_of(const std::string& file, size_t length) { return static_cast<int64_t>(file.size() / length); }

// The header's bytes that a posting (66), the removal's renumbering (69-70,
// 86-89) or the till's own numbering of details may change after it wrote them.
bool same_header(std::string_view written, std::string_view found) {
  for (size_t pos = 1; pos <= kRecord; ++pos) {
    if (pos == 66 || pos == 69 || pos == 70 || (pos >= 86 && pos <= 89)) continue;
    if (written[pos - 1] != found[pos - 1]) return false;
  }
  return true;
}
// A detail's bytes but its header's record (123-126).
bool same_details(std::string_view written, std::string_view found) {
  return written.substr(0, 122) == found.substr(0, 122) && written.substr(126) == found.substr(126);
}

std::string from_hex(std::string_view text, bool& ok) {
  std::string out;
  ok = text.size() % 2 == 0;
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    ok = false;
    return 0;
  };
  for (size_t k = 0; ok && k + 1 < text.size(); k += 2)
    out += static_cast<char>(digit(text[k]) * 16 + digit(text[k + 1]));
  return out;
}

std::string where(const char* file, int64_t record) { return std::string(file) + " record " + std::to_string(record); }

int32_t body_count(const std::string& body) {
  return body.size() >= kRecord ? number_at<int32_t>(body, 1) : 0;
}

bool finite_amounts(std::string_view r, std::initializer_list<std::pair<size_t, bool>> at) {
  for (auto [pos, is_double] : at) {
    const double v = is_double ? number_at<double>(r, pos) : number_at<float>(r, pos);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The records of every transaction file parse under their layouts: whole
// records, counts the files hold, every record of PSBDY in a transaction,
// each header's type, mark, counts and amounts what a sale can hold (but
// the amounts of one posting is to leave unposted).
Result records_whole(const Store& s, const Evidence& e) {
  Collector c("no torn record");
  for (const auto& [name, file, length] :
       {std::tuple{"PSBDY", &s.body, kRecord}, std::tuple{"PSHDR", &s.details, kRecord},
        std::tuple{"PSERRORS", &s.events, kEventLine}}) {
    if (file->size() % length != 0)
      c.fault(std::string(name) + " is " + std::to_string(file->size()) + " bytes, not whole records");
  }
  for (const auto& [name, file] : s.entries) {
    if (file.size() % kEntry != 0) c.fault(name + " is not whole 160-byte records");
    const int64_t held = records_of(file, kEntry);
    if (held > 0 && (number_at<int32_t>(file, 1) < 0 || number_at<int32_t>(file, 1) > held - 1))
      c.fault(name + " counts entries it does not hold");
  }
  const int64_t held = records_of(s.body, kRecord);
  const int32_t count = body_count(s.body);
  if (held > 0 && (count < 0 || count > held - 1)) c.fault("PSBDY counts " + std::to_string(count) + " records");
  const int64_t last = std::min<int64_t>(count + 1, held);
  for (int64_t r = 2; r <= last;) {
    const std::string_view h = record_at(s.body, kRecord, r);
    if (h[0] != 'H') {
      c.fault(where("PSBDY", r) + " belongs to no transaction");
      ++r;
      continue;
    }
    const int16_t items = number_at<int16_t>(h, 62), payments = number_at<int16_t>(h, 64);
    const char type = h[15], mark = h[65];
    const bool numbers = !e.left_unposted.contains(std::string(field(h, 24, 6)));
    if (std::string_view("SRLDPCGX").find(type) == std::string_view::npos || (mark != 'Y' && mark != 'N') ||
        items < 0 || items > 999 || payments < 0 || payments > 5 || r + items + payments > last ||
        (numbers && !finite_amounts(h, {{20, false}, {36, false}, {41, false}, {54, false}}))) {
      c.fault(where("PSBDY", r) + " is no whole header (invoice " + std::string(field(h, 24, 6)) + ")");
      ++r;
      continue;
    }
    for (int64_t k = r + 1; k <= r + items; ++k) {
      const std::string_view item = record_at(s.body, kRecord, k);
      if (item[0] != 'B' || (numbers && !finite_amounts(item, {{49, false}, {53, true}, {61, false}, {68, true}})))
        c.fault(where("PSBDY", k) + " is no whole item of invoice " + std::string(field(h, 24, 6)));
    }
    for (int64_t k = r + 1 + items; k <= r + items + payments; ++k) {
      const std::string_view pay = record_at(s.body, kRecord, k);
      if (pay[1] < '0' || pay[1] > '9' || (numbers && !finite_amounts(pay, {{19, true}, {31, true}})))
        c.fault(where("PSBDY", k) + " is no whole payment of invoice " + std::string(field(h, 24, 6)));
    }
    r += 1 + items + payments;
  }
  const int64_t details_held = records_of(s.details, kRecord);
  const int16_t details = details_held > 0 ? number_at<int16_t>(s.details, 1) : 0;
  if (details_held > 0 && (details < 0 || details > details_held - 1))
    c.fault("PSHDR counts " + std::to_string(details) + " records");
  return c.done();
}

// The invoices that ledger entries name: posted, whatever became of them since.
std::set<std::string> invoices_with_entries(const Store& s) {
  std::set<std::string> invoices;
  for (const auto& [name, file] : s.entries) {
    const int64_t held = records_of(file, kEntry);
    if (held == 0) continue;
    const int64_t last = std::min<int64_t>(number_at<int32_t>(file, 1) + 1, held);
    for (int64_t r = 2; r <= last; ++r) invoices.emplace(field(record_at(file, kEntry, r), 81, 6));
  }
  return invoices;
}

// A sale that moves no money (every item and payment 0.00, like a rental
// brought back) posts nothing to any ledger, so nothing but a run's words
// shows it was posted once it is removed.
bool moves_no_money(const TillSale& sale) {
  const std::string_view h = sale.body.front();
  const size_t items = static_cast<size_t>(std::max<int16_t>(number_at<int16_t>(h, 62), 0));
  for (size_t k = 1; k < sale.body.size(); ++k) {
    const std::string_view r = sale.body[k];
    const double amount = k <= items ? number_at<float>(r, 49) * number_at<double>(r, 53) : number_at<double>(r, 19);
    if (amount != 0) return false;
  }
  return true;
}

// Each till's sales: a sale done is in PSBDY once, whole, or was removed
// once it was posted (a run said so, or the ledger holds its entries, or it
// moves no money and a removal ran); a sale
// begun but not done is there once or not at all; nothing is there that no
// till wrote and the store did not start with.
Result sales_once(const Store& s, const Evidence& e) {
  const std::set<std::string> posted_to_ledger = invoices_with_entries(s);
  Collector c("every sale once and whole");
  std::map<std::string, std::vector<Transaction>> found;
  for (Transaction& t : transactions(s.body)) found[std::string(field(t.header, 24, 6))].push_back(std::move(t));
  std::set<std::string> known;
  for (const Transaction& t : transactions(s.body_at_start)) known.insert(std::string(field(t.header, 24, 6)));
  const int64_t details_held = records_of(s.details, kRecord);
  const int16_t detail_count = details_held > 0 ? number_at<int16_t>(s.details, 1) : 0;
  for (const TillSale& sale : e.sales) {
    known.insert(sale.invoice);
    const auto it = found.find(sale.invoice);
    const size_t times = it == found.end() ? 0 : it->second.size();
    if (times > 1) {
      c.fault("invoice " + sale.invoice + " is in PSBDY " + std::to_string(times) + " times");
      continue;
    }
    if (times == 0) {
      // An open layaway (or rental) is one the removal keeps: gone, it was lost.
      const bool kept_by_removal = sale.body.front()[15] == 'L' && sale.body.front()[67] == 'Y';
      if (sale.done && kept_by_removal)
        c.fault("invoice " + sale.invoice + " is an open layaway, written but not in PSBDY");
      else if (sale.done && !e.posted.contains(sale.invoice) && !posted_to_ledger.contains(sale.invoice) &&
               !(e.removals > 0 && moves_no_money(sale)))
        c.fault("invoice " + sale.invoice + " was written but is not in PSBDY, and no run posted it");
      continue;
    }
    const Transaction& t = it->second.front();
    const size_t records = 1 + t.items.size() + t.payments.size();
    bool whole = records == sale.body.size() && same_header(sale.body[0], t.header);
    for (size_t k = 0; whole && k < t.items.size(); ++k) whole = t.items[k] == sale.body[1 + k];
    for (size_t k = 0; whole && k < t.payments.size(); ++k)
      whole = t.payments[k] == sale.body[1 + t.items.size() + k];
    if (!whole) c.fault("invoice " + sale.invoice + " at PSBDY record " + std::to_string(t.record) +
                        " is not the sale its till wrote");
    if (!sale.details.empty()) {
      const int16_t at = number_at<int16_t>(t.header, 69);
      if (at < 2 || at > detail_count + 1 || at > details_held) {
        c.fault("invoice " + sale.invoice + " names no PSHDR detail (" + std::to_string(at) + ")");
      } else {
        const std::string_view d = record_at(s.details, kRecord, at);
        if (!same_details(sale.details, d) || number_at<int32_t>(d, 123) != t.record)
          c.fault("invoice " + sale.invoice + "'s PSHDR record " + std::to_string(at) + " is not its details");
      }
    }
  }
  for (const auto& [invoice, list] : found)
    if (!known.contains(invoice)) c.fault("invoice " + invoice + " is in PSBDY but no till wrote it");
  return c.done();
}

// After the last batch run every transaction is posted (void ones aside),
// but those posting must leave alone: each of them is unposted still, and a
// line the runs added to PSERRORS names it.
Result headers_posted(const Store& s, const Evidence& e) {
  Collector c("every header posted");
  for (const Transaction& t : transactions(s.body)) {
    const std::string invoice(field(t.header, 24, 6));
    if (invoice == "*VOID*") continue;
    if (e.left_unposted.contains(invoice)) {
      if (t.header[65] != 'N')
        c.fault("invoice " + invoice + " at PSBDY record " + std::to_string(t.record) + " is marked \"" +
                std::string(1, t.header[65]) + "\", not left unposted");
      continue;
    }
    if (t.header[65] != 'Y')
      c.fault("invoice " + invoice + " at PSBDY record " + std::to_string(t.record) + " is not posted");
  }
  for (const std::string& invoice : e.left_unposted) {
    bool named = false;
    for (size_t at = s.events_at_start.size(); !named && at + kEventLine <= s.events.size(); at += kEventLine)
      named = std::string_view(s.events).substr(at, kEventLine).find("Invoice " + invoice + " not posted") !=
              std::string_view::npos;
    if (!named) c.fault("invoice " + invoice + " is left unposted, but no line of PSERRORS names it");
  }
  return c.done();
}

Result journal_empty(const Store& s) {
  Collector c("POSTJRNL empty");
  if (!s.journal.empty()) c.fault("POSTJRNL holds " + std::to_string(s.journal.size()) + " bytes");
  return c.done();
}

// PSERRORS holds the fresh store's lines, then only lines a run meant.
Result events_meant(const Store& s, const Evidence& e) {
  Collector c("PSERRORS only lines meant");
  if (s.events.compare(0, s.events_at_start.size(), s.events_at_start) != 0)
    c.fault("PSERRORS lost or changed lines it started with");
  for (size_t at = s.events_at_start.size(); at + kEventLine <= s.events.size(); at += kEventLine) {
    const std::string_view line = std::string_view(s.events).substr(at, kEventLine);
    // A record that starts with a blank goes on with the line before it.
    if (line.front() == ' ' && at > s.events_at_start.size()) continue;
    bool meant = false;
    for (const std::string& text : e.events_meant) meant = meant || line.find(text) != std::string_view::npos;
    if (!meant) c.fault("PSERRORS line " + std::to_string(at / kEventLine + 1) + ": " + std::string(line));
  }
  return c.done();
}

// The ledger entries: each invoice's add up to 0.00 in every period file,
// and sales rung up from the same model have as many entries each (a sale
// posted twice has twice its model's).
Result ledger_once(const Store& s, const Evidence& e) {
  Collector c("ledger entries once per invoice and balanced");
  std::map<std::string, int> entries_of;
  for (const auto& [name, file] : s.entries) {
    const int64_t held = records_of(file, kEntry);
    if (held == 0) continue;
    const int64_t last = std::min<int64_t>(number_at<int32_t>(file, 1) + 1, held);
    std::map<std::string, double> sums;
    for (int64_t r = 2; r <= last; ++r) {
      const std::string_view entry = record_at(file, kEntry, r);
      const std::string invoice(field(entry, 81, 6));
      sums[invoice] += number_at<double>(entry, 25);
      ++entries_of[invoice];
    }
    for (const auto& [invoice, sum] : sums)
      if (std::fabs(sum) >= 0.005) {
        std::ostringstream text;
        text << name << ": the entries of invoice " << invoice << " add up to " << sum;
        c.fault(text.str());
      }
  }
  std::map<std::string, std::pair<std::string, int>> model_entries;  // model bytes -> (invoice, entries)
  for (const TillSale& sale : e.sales) {
    if (!sale.done) continue;
    std::string model;
    for (const std::string& r : sale.body) model += r;
    model.replace(23, 6, "      ");
    const int n = entries_of.contains(sale.invoice) ? entries_of.at(sale.invoice) : 0;
    const auto [it, first] = model_entries.try_emplace(model, sale.invoice, n);
    if (!first && it->second.second != n)
      c.fault("invoice " + sale.invoice + " has " + std::to_string(n) + " ledger entries, invoice " +
              it->second.first + " of the same sale " + std::to_string(it->second.second));
  }
  return c.done();
}

// A figure of the printout: its number and its total, each empty when the
// line leaves it blank.
struct Figure {
  std::string number, total;
};

// The report's lines without their line ends and control strings (ESC ! n,
// ESC = n, ESC z), each figure keyed by its section and its 10-column label.
std::map<std::string, Figure> printed_figures(const std::string& printout) {
  std::string text;
  for (size_t k = 0; k < printout.size(); ++k) {
    const char c = printout[k];
    if (c == '\x1b' && k + 1 < printout.size()) {
      k += printout[k + 1] == 'z' ? 1 : 2;
      continue;
    }
    if (c != '\r') text += c;
  }
  std::map<std::string, Figure> figures;
  std::string section;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == ':') {
      section = line;
      continue;
    }
    if (line.find_first_not_of(' ') == std::string::npos) section.clear();  // a section ends at its blank line
    if (line.size() <= 10) continue;
    std::string label = line.substr(0, 10);
    label.erase(label.find_last_not_of(' ') + 1);
    std::istringstream rest(line.substr(10));
    std::vector<std::string> words;
    for (std::string w; rest >> w;) words.push_back(w);
    Figure f;
    if (words.size() == 3) f = {words[0], words[2]};
    if (words.size() == 1) (label == "Voids" ? f.number : f.total) = words[0];
    if (words.empty() || words.size() == 2 || words.size() > 3) continue;
    figures.emplace(section + label, f);  // the first of a label in its section
  }
  return figures;
}

std::string money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(value) < 0.005 ? 0.0 : value);
  return text;
}
// A printed amount as the recount writes it: commas dropped.
std::string plain(std::string printed) {
  std::erase(printed, ',');
  return printed;
}

// The balance of fiscal period p (1-36) of a GLBUDGET record: 16-byte cells
// from byte 19 for periods 1-12, 24-byte cells from byte 211 (the balance 8
// bytes in) for 13-36.
double period_balance(std::string_view budget, int p) {
  return p <= 12 ? number_at<double>(budget, 19 + (p - 1) * 16) : number_at<double>(budget, 219 + (p - 13) * 24);
}

// Each period's GLBUDGET balances: every account's moved by what the period's
// entries add up to for it, and all of them together 0.00.
Result balances_recounted(const Store& s) {
  Collector c("GLBUDGET balances equal the entries and add up to 0.00");
  constexpr size_t kBudget = 800;
  std::map<std::string, std::string_view> before;
  for (int64_t r = 1; r <= records_of(s.balances_at_start, kBudget); ++r) {
    const std::string_view b = record_at(s.balances_at_start, kBudget, r);
    before.emplace(std::string(field(b, 1, 10)), b);
  }
  for (const auto& [name, file] : s.entries) {
    const int p = std::atoi(name.substr(6, 2).c_str());
    if (p < 1 || p > 36 || records_of(file, kEntry) == 0) continue;
    std::map<std::string, double> moved;
    const int64_t last = std::min<int64_t>(number_at<int32_t>(file, 1) + 1, records_of(file, kEntry));
    for (int64_t r = 2; r <= last; ++r) {
      const std::string_view e = record_at(file, kEntry, r);
      moved[std::string(field(e, 1, 10))] += number_at<double>(e, 25);
    }
    double all = 0;
    for (int64_t r = 1; r <= records_of(s.balances, kBudget); ++r) {
      const std::string_view b = record_at(s.balances, kBudget, r);
      const std::string key(field(b, 1, 10));
      const double start = before.contains(key) ? period_balance(before.at(key), p) : 0;
      const double change = period_balance(b, p) - start;
      all += period_balance(b, p);
      if (std::fabs(change - moved[key]) >= 0.005)
        c.fault("account " + key + " period " + std::to_string(p) + ": balance moved " + money(change) +
                ", its entries add up to " + money(moved[key]));
      moved.erase(key);
    }
    for (const auto& [key, amount] : moved)
      if (std::fabs(amount) >= 0.005) c.fault(name + " posts " + money(amount) + " to account " + key + ", which GLBUDGET lacks");
    if (std::fabs(all) >= 0.005) c.fault("period " + std::to_string(p) + "'s balances add up to " + money(all));
  }
  return c.done();
}

// The invoices of the earlier headers a pick-up or cancellation at record
// `record` of body links back to, as posting follows them: none when the
// first link points forward or past the file, or when a link reaches a
// record that is no header; at most nine.
std::vector<std::string> chained_invoices(const std::string& body, const Transaction& t) {
  std::vector<std::string> out;
  const int64_t last = std::min<int64_t>(body_count(body) + 1, records_of(body, kRecord));
  int64_t link = number_at<int32_t>(t.header, 86);
  if (link > t.record || link > last) return out;
  while (link >= 1 && link <= last && out.size() < 9) {
    const std::string_view h = record_at(body, kRecord, link);
    if (h[0] != 'H') return {};
    out.emplace_back(field(h, 24, 6));
    const int64_t next = number_at<int32_t>(h, 86);
    if (next == link) break;
    link = next;
  }
  return out;
}

// The transactions posted since the store was fresh, as they were written:
// the fresh store's unposted ones (from its own files, in file order), then
// every till sale that is in PSBDY posted, or is gone and was done or named
// by a run or by the ledger. A sale begun, gone and named by nothing may
// never have been in the file: it is undecided.
std::vector<PostedTransaction> posted_since_fresh(const Store& s, const Evidence& e) {
  std::vector<PostedTransaction> out;
  const auto details_at_start = s.files_at_start.find("PSHDR.RND");
  for (const Transaction& t : transactions(s.body_at_start)) {
    if (t.header[65] == 'Y' || field(t.header, 24, 6) == "*VOID*") continue;
    if (e.left_unposted.contains(std::string(field(t.header, 24, 6)))) continue;
    PostedTransaction p{t.header, t.items, t.payments, "", {}, false};
    const int16_t at = number_at<int16_t>(t.header, 69);
    if (at > 0 && details_at_start != s.files_at_start.end() && records_of(details_at_start->second, kRecord) >= at)
      p.details = std::string(record_at(details_at_start->second, kRecord, at));
    if (t.header[15] == 'P' || t.header[15] == 'C') p.chained = chained_invoices(s.body_at_start, t);
    out.push_back(std::move(p));
  }
  std::map<std::string, char> present;
  for (const Transaction& t : transactions(s.body)) present.emplace(field(t.header, 24, 6), t.header[65]);
  const std::set<std::string> posted_to_ledger = invoices_with_entries(s);
  for (const TillSale& sale : e.sales) {
    const auto it = present.find(sale.invoice);
    if (it != present.end() && it->second != 'Y') continue;
    PostedTransaction p;
    p.header = sale.body.front();
    const size_t items = static_cast<size_t>(std::clamp<int16_t>(number_at<int16_t>(p.header, 62), 0, 999));
    for (size_t k = 1; k < sale.body.size(); ++k) (k <= items ? p.items : p.payments).push_back(sale.body[k]);
    p.details = sale.details;
    p.undecided = it == present.end() && !sale.done && !e.posted.contains(sale.invoice) &&
                  !posted_to_ledger.contains(sale.invoice);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

Result grand_z_recount(const std::string& printout, const std::string& body, const std::string& division,
                       const std::string& day) {
  Collector c("grand Z equals the recount");
  // Transactions and their payments (amount less change) by kind: the type
  // letter and the alternate mark, or VOID.
  std::map<std::string, int> count;
  std::map<std::string, double> paid;
  for (const Transaction& t : transactions(body)) {
    if (field(t.header, 14, 2) != division || field(t.header, 30, 6) != day) continue;
    const bool is_void = field(t.header, 24, 6) == "*VOID*";
    // A layaway linked to an earlier one (HDR_LINK) is a further deposit on
    // it: kind A, "Additional", neither an initial deposit nor a new layaway.
    const char type = t.header[15] == 'L' && number_at<int32_t>(t.header, 86) > 0 ? 'A' : t.header[15];
    const std::string kind = is_void ? "VOID" : std::string{type, t.header[81] == 'Y' ? 'Y' : 'N'};
    ++count[kind];
    for (const std::string& p : t.payments) paid[kind] += number_at<double>(p, 19) - number_at<double>(p, 31);
  }
  const std::map<std::string, Figure> printed = printed_figures(printout);
  auto expect = [&](const std::string& key, int number, std::optional<double> total) {
    const auto it = printed.find(key);
    const std::string want = number == 0 ? "" : std::to_string(number);
    if (it == printed.end()) {
      if (number != 0) c.fault("the grand Z has no line " + key + "; the recount is " + want);
      return;
    }
    if (plain(it->second.number) != want && !(want.empty() && it->second.number == "0"))
      c.fault(key + ": printed " + it->second.number + ", recounted " + (want.empty() ? "none" : want));
    if (total && plain(it->second.total) != money(*total) && !(it->second.total.empty() && money(*total) == "0.00"))
      c.fault(key + ": printed total " + it->second.total + ", recounted " + money(*total));
  };
  const int net = count["SN"] + count["RN"] + count["RY"] + count["PN"] + count["PY"];
  expect("Sales", count["SN"], std::nullopt);
  expect("Returns", count["RN"], std::nullopt);
  // Purchases have a line of their own only under a returns line; they are
  // in Net Sales either way.
  expect("Purchases", count["RN"] > 0 ? count["RY"] : 0, std::nullopt);
  expect("Pickup Lay", count["PN"], std::nullopt);
  expect("DropOfRent", count["PY"], std::nullopt);
  expect("Net Sales", net, std::nullopt);
  expect("Voids", count["VOID"], std::nullopt);
  expect("Gift Cert", count["GN"] + count["GY"], paid["GN"] + paid["GY"]);
  expect("Expenses", count["XN"] + count["XY"], paid["XN"] + paid["XY"]);
  expect("Layaway Deposits:Initial", count["LN"], paid["LN"]);
  expect("Layaway Deposits:Additional", count["AN"], paid["AN"]);
  expect("Rental Deposits:Additional", count["AY"], paid["AY"]);
  expect("Layaway Deposits:Cancels", count["CN"], -paid["CN"]);
  expect("Rental Deposits:Initial", count["LY"], paid["LY"]);
  expect("Rental Deposits:Cancels", count["CY"], -paid["CY"]);
  expect("Layaways Created:SalesValue", count["LN"], std::nullopt);
  expect("Rentals Created:SalesValue", count["LY"], std::nullopt);
  if (printed.empty()) c.fault("no grand Z was printed");
  return c.done();
}

bool holds_ledger_entries(const Store& store) {
  for (const auto& [name, file] : store.entries)
    if (file.size() >= kEntry && number_at<int32_t>(file, 1) > 0) return true;
  return false;
}

std::vector<TillSale> read_till_log(const std::string& text) {
  std::vector<TillSale> sales;
  std::map<std::string, size_t> at;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::istringstream words(text.substr(start, end - start));
    std::string kind, invoice, body, details;
    words >> kind >> invoice;
    if (kind == "B" && (words >> body >> details)) {
      bool ok = true;
      const std::string bytes = from_hex(body, ok);
      TillSale sale;
      sale.invoice = invoice;
      for (size_t k = 0; k + kRecord <= bytes.size(); k += kRecord) sale.body.push_back(bytes.substr(k, kRecord));
      if (details != "-") sale.details = from_hex(details, ok);
      if (!ok || sale.body.empty()) continue;
      at[invoice] = sales.size();
      sales.push_back(std::move(sale));
    } else if (kind == "D" && at.contains(invoice)) {
      sales[at[invoice]].done = true;
    }
  }
  return sales;
}

std::vector<Transaction> transactions(const std::string& body) {
  std::vector<Transaction> list;
  const int64_t last = std::min<int64_t>(body_count(body) + 1, records_of(body, kRecord));
  for (int64_t r = 2; r <= last;) {
    const std::string_view h = record_at(body, kRecord, r);
    if (h[0] != 'H') {
      ++r;
      continue;
    }
    const int items = std::clamp<int>(number_at<int16_t>(h, 62), 0, 999);
    const int payments = std::clamp<int>(number_at<int16_t>(h, 64), 0, 5);
    Transaction t;
    t.record = static_cast<int>(r);
    t.header = std::string(h);
    int64_t k = r + 1;
    for (int n = 0; n < items && k <= last; ++n) t.items.emplace_back(record_at(body, kRecord, k++));
    for (int n = 0; n < payments && k <= last; ++n) t.payments.emplace_back(record_at(body, kRecord, k++));
    list.push_back(std::move(t));
    r = k;
  }
  return list;
}

std::vector<Result> check_store(const Store& store, const Evidence& evidence) {
  std::vector<Result> results = {records_whole(store, evidence), sales_once(store, evidence), headers_posted(store, evidence),
                                 journal_empty(store), events_meant(store, evidence)};
  if (holds_ledger_entries(store)) {
    results.push_back(ledger_once(store, evidence));
    results.push_back(balances_recounted(store));
    if (!store.files.empty())
      for (Result& r : recount_posting(posted_since_fresh(store, evidence), store.files, store.files_at_start,
                                       store.settings))
        results.push_back(std::move(r));
  }
  return results;
}

}  // namespace orv::soak
