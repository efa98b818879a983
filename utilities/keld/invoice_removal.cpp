#include "utilities/keld/invoice_removal.h"

#include <algorithm>

#include "platform/file_table.h"
#include "platform/record.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv::removal {

namespace {

// The removal's statement numbers.
constexpr int kOpenBodyStatement = 36100;
constexpr int kOpenDetailsStatement = 36110;
constexpr int kReadBodyStatement = 36120;
constexpr int kReadDetailsStatement = 36130;
constexpr int kEmptyNewBodyStatement = 36200;
constexpr int kWriteNewBodyStatement = 36210;
constexpr int kEmptyNewDetailsStatement = 36220;
constexpr int kWriteNewDetailsStatement = 36230;
constexpr int kWriteMarkerStatement = 36300;
constexpr int kReplaceBodyStatement = 36310;
constexpr int kReplaceDetailsStatement = 36320;
constexpr int kRemoveMarkerStatement = 36330;
constexpr int kCloseStatement = 36340;
constexpr int kUndoStatement = 36350;
constexpr int kCarryOverStatement = 36360;

constexpr size_t kLength = kRecordLength;

std::string_view record_at(std::string_view data, int64_t i) {
  return data.substr(static_cast<size_t>(i - 1) * kLength, kLength);
}

dos::Record as_record(std::string_view raw) {
  dos::Record r(kRecordLength);
  r.assign(raw);
  return r;
}

bool is_header(std::string_view raw) { return !raw.empty() && raw[0] == psbdy::kHeaderKind; }

// One transaction as the body pass finds it: its header's data record, its
// records, and whether it goes.
struct Transaction {
  int64_t first = 0;  // data record of the header (file record first + 1)
  int64_t length = 0;
  bool removed = false;
  int32_t new_record = 0;  // file record of the kept header in the new file
};

bool to_remove(const dos::Record& header, std::string_view cut_off) {
  if (psbdy::HDR_POSTED.view(header) != "Y") return false;
  if (psbdy::HDR_DATE.view(header) > cut_off) return false;
  return !(psbdy::HDR_TRANS_TYPE.view(header) == "L" && psbdy::HDR_OUTSTANDING.view(header) == "Y");
}

bool counts_in_range(const dos::Record& header) {
  const int items = psbdy::HDR_ITEM_COUNT.get(header);
  const int payments = psbdy::HDR_PAYMENT_COUNT.get(header);
  return items >= 0 && items <= kMaxItemCount && payments >= 0 && payments <= kMaxPaymentCount;
}

// The transactions of the body's data records, in file order. A header with
// counts in range takes its items and payments (cut to the file); one with
// counts out of range is kept with the records up to the next header, so
// its bad counts cannot carry the pass astray. Records before a header, or
// between a transaction's end and the next header, belong to none.
std::vector<Transaction> find_transactions(std::string_view body, int64_t n, std::string_view cut_off) {
  std::vector<Transaction> found;
  int64_t i = 1;
  while (i <= n) {
    const std::string_view raw = record_at(body, i);
    if (!is_header(raw)) {
      ++i;
      continue;
    }
    const dos::Record header = as_record(raw);
    Transaction t;
    t.first = i;
    if (counts_in_range(header)) {
      const int64_t own = 1 + psbdy::HDR_ITEM_COUNT.get(header) + psbdy::HDR_PAYMENT_COUNT.get(header);
      t.length = std::min(own, n - i + 1);
      t.removed = to_remove(header, cut_off);
    } else {
      t.length = 1;
      while (i + t.length <= n && !is_header(record_at(body, i + t.length))) ++t.length;
    }
    found.push_back(t);
    i += t.length;
  }
  return found;
}

// The transaction whose header is at file record link, or -1.
int64_t transaction_at(const std::vector<int64_t>& by_file_record, int64_t link) {
  if (link < 2 || link >= static_cast<int64_t>(by_file_record.size())) return -1;
  return by_file_record[static_cast<size_t>(link)];
}

// A posted header that a kept header's chain reaches through HDR_LINK (to
// an earlier header, as posting follows it) is kept with it.
void keep_chains(std::string_view body, std::vector<Transaction>& transactions,
                 const std::vector<int64_t>& by_file_record) {
  std::vector<size_t> to_follow;
  for (size_t k = 0; k < transactions.size(); ++k)
    if (!transactions[k].removed) to_follow.push_back(k);
  while (!to_follow.empty()) {
    const Transaction& from = transactions[to_follow.back()];
    to_follow.pop_back();
    const int64_t link = psbdy::HDR_LINK.get(as_record(record_at(body, from.first)));
    if (link > from.first) continue;  // a link to this record or a later one is no chain
    const int64_t k = transaction_at(by_file_record, link);
    if (k < 0 || !transactions[static_cast<size_t>(k)].removed) continue;
    transactions[static_cast<size_t>(k)].removed = false;
    to_follow.push_back(static_cast<size_t>(k));
  }
}

std::string blank_control(int width, const std::string& counts) {
  std::string out = counts;
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

}  // namespace

std::optional<int32_t> agreed_count(int64_t byte_length, int64_t count) {
  if (byte_length <= 0) return 0;
  if (count < 0) return std::nullopt;
  // The data records the file holds, a partial last one too (read as if
  // padded with zero bytes). Records past the count are a sale a station
  // was stopped amid: it writes its records first and the count last, and
  // every program, the next sale too, takes the file as far as its count.
  const int64_t held = (byte_length + kRecordLength - 1) / kRecordLength - 1;
  return static_cast<int32_t>(std::min(count, held));
}

Plan plan_removal(std::string_view body, std::string_view details, std::string_view cut_off,
                  const Screen& screen) {
  const int64_t n = static_cast<int64_t>(body.size() / kLength);
  const int64_t detail_count = static_cast<int64_t>(details.size() / kLength);
  if (screen.pass) screen.pass(1, n + detail_count);

  std::vector<Transaction> transactions = find_transactions(body, n, cut_off);
  std::vector<int64_t> by_file_record(static_cast<size_t>(n) + 2, -1);
  for (size_t k = 0; k < transactions.size(); ++k)
    by_file_record[static_cast<size_t>(transactions[k].first + 1)] = static_cast<int64_t>(k);
  keep_chains(body, transactions, by_file_record);

  // The kept headers' new records and the details they link to.
  Plan plan;
  std::vector<int32_t> detail_owner(static_cast<size_t>(detail_count) + 2, 0);
  int64_t next = 2;
  for (Transaction& t : transactions) {
    if (t.removed) continue;
    t.new_record = static_cast<int32_t>(next);
    next += t.length;
    const dos::Record header = as_record(record_at(body, t.first));
    const int p = psbdy::HDR_PSHDR_REC.get(header);
    if (p >= 2 && p <= detail_count + 1) detail_owner[static_cast<size_t>(p)] = t.new_record;
    if (psbdy::HDR_TRANS_TYPE.view(header) == "L" && psbdy::HDR_POSTED.view(header) == "Y") ++plan.posted_layaways;
  }
  std::vector<int16_t> new_detail(static_cast<size_t>(detail_count) + 2, 0);
  for (int64_t j = 1; j <= detail_count; ++j) {
    if (detail_owner[static_cast<size_t>(j + 1)] == 0) continue;
    new_detail[static_cast<size_t>(j + 1)] = static_cast<int16_t>(2 + plan.detail_count);
    ++plan.detail_count;
  }

  // The body pass: the kept transactions copied, their links renumbered.
  plan.body.reserve(static_cast<size_t>(next - 2) * kLength);
  size_t k = 0;
  for (int64_t i = 1; i <= n; ++i) {
    while (k < transactions.size() && transactions[k].first + transactions[k].length <= i) ++k;
    const bool starts = k < transactions.size() && transactions[k].first == i;
    if (!starts) {
      if (screen.progress) screen.progress(i, nullptr);
      continue;
    }
    const Transaction& t = transactions[k];
    dos::Record header = as_record(record_at(body, i));
    if (t.removed) {
      plan.removed_invoices.push_back(psbdy::HDR_INVOICE_NO.get(header));
      if (screen.progress) screen.progress(i, &plan.removed_invoices.back());
      i += t.length - 1;
      continue;
    }
    const int64_t link_to = transaction_at(by_file_record, psbdy::HDR_LINK.get(header));
    psbdy::HDR_LINK.set(header, link_to < 0 || transactions[static_cast<size_t>(link_to)].removed
                                    ? 0
                                    : transactions[static_cast<size_t>(link_to)].new_record);
    const int p = psbdy::HDR_PSHDR_REC.get(header);
    psbdy::HDR_PSHDR_REC.set(header, p >= 2 && p <= detail_count + 1 ? new_detail[static_cast<size_t>(p)] : 0);
    plan.body += header.bytes();
    plan.body.append(body.substr(static_cast<size_t>(i) * kLength, static_cast<size_t>(t.length - 1) * kLength));
    if (screen.progress) screen.progress(i, nullptr);
    i += t.length - 1;
  }
  plan.body_count = static_cast<int32_t>(next - 2);

  // The header pass: the linked details copied, each naming its header.
  if (screen.pass) screen.pass(2, n + detail_count);
  plan.details.reserve(static_cast<size_t>(plan.detail_count) * kLength);
  for (int64_t j = 1; j <= detail_count; ++j) {
    dos::Record detail = as_record(record_at(details, j));
    const int32_t owner = detail_owner[static_cast<size_t>(j + 1)];
    if (owner == 0) {
      plan.dropped_details.push_back(pshdr::PSHDR_INVOICE_NO.get(detail));
      if (screen.progress) screen.progress(n + j, &plan.dropped_details.back());
      continue;
    }
    pshdr::PSHDR_BODY_REC.set(detail, owner);
    plan.details += detail.bytes();
    if (screen.progress) screen.progress(n + j, nullptr);
  }
  return plan;
}

std::string body_control(const Plan& plan) {
  return blank_control(kRecordLength, dos::mkl(plan.body_count) + dos::mki(plan.posted_layaways));
}

std::string details_control(const Plan& plan) { return blank_control(kRecordLength, dos::mki(plan.detail_count)); }

Names names(const SharedBlock& block) { return removal_names(block); }

namespace {

// A .NEW file made empty and held by this station alone.
void open_empty(dos::FileTable& files, int number, const std::string& name) {
  files.close(number);
  if (!files.find(name).empty()) files.kill(name);
  files.open_exclusive(number, name, dos::FileMode::kBinary);
}

// The control record and the records after it, then the whole on the disk.
void write_whole(dos::FileTable& files, int number, const std::string& control, const std::string& records) {
  files.put_bytes(number, 1, control);
  if (!records.empty()) files.put_bytes(number, kRecordLength + 1, records);
  files.flush(number);
}

// The data records of a live file after its control record, whole.
std::string data_records(dos::FileTable& files, int number, int64_t count) {
  if (count == 0) return {};
  std::string data = files.get_bytes(number, kRecordLength + 1, static_cast<int>(count * kRecordLength));
  return data;
}

void close_all(dos::FileTable& files, dos::Statements& statements) {
  statements.stmt(kCloseStatement, [&] {
    for (int number = kBodyFile; number <= kMarkerFile; ++number) files.close(number);
  });
}

// Both new files in place of the live ones, PSBDY first, and the marker gone.
void replace_both(dos::FileTable& files, dos::Statements& statements, const Names& names) {
  statements.stmt(kReplaceBodyStatement, [&] {
    if (!files.find(names.new_body).empty()) files.replace(names.new_body, names.body);
  });
  statements.stmt(kReplaceDetailsStatement, [&] {
    if (!files.find(names.new_details).empty()) files.replace(names.new_details, names.details);
  });
  statements.stmt(kRemoveMarkerStatement, [&] {
    files.close(kMarkerFile);
    if (!files.find(names.marker).empty()) files.kill(names.marker);
  });
}

void open_live_files(dos::FileTable& files, dos::Statements& statements, const Names& names) {
  statements.stmt(kOpenBodyStatement, [&] {
    files.close(kBodyFile);
    files.open_exclusive(kBodyFile, names.body, dos::FileMode::kRandom, kRecordLength);
  });
  statements.stmt(kOpenDetailsStatement, [&] {
    files.close(kDetailsFile);
    files.open_exclusive(kDetailsFile, names.details, dos::FileMode::kRandom, kRecordLength);
  });
}

// The count of a control record of an open file (bytes 1-4 or 1-2), 0 for
// an empty file, cut to the records the file holds.
int64_t held_count(dos::FileTable& files, int number, bool four_bytes) {
  const int64_t records = files.lof(number) / kLength;
  if (records < 1) return 0;
  dos::Record control(kLength);
  files.get(number, 1, control);
  const int64_t count = four_bytes ? psbdy::BODY_RECORD_COUNT.get(control) : pshdr::PSHDR_COUNT.get(control);
  return std::clamp<int64_t>(count, 0, records - 1);
}

// A removal stopped between its two replacements leaves the new PSBDY beside
// the old PSHDR, and the stations go on with them: a sale written then has
// its header in the new PSBDY and its details in the old PSHDR, which the
// new one is about to take the place of. Each such header (one that no
// detail of the new PSHDR names back) takes its details along: they are
// added to the new PSHDR, naming the header, and the header names them
// there; a header whose details are nowhere names none. Done again after a
// stop, it finds the headers already carried over linked and leaves them,
// and links one whose details it had carried over but not yet linked.
void carry_over_details(dos::FileTable& files, dos::Statements& statements, const Names& names) {
  statements.stmt(kCarryOverStatement, [&] {
    files.close(kNewDetailsFile);
    files.open_exclusive(kNewDetailsFile, names.new_details, dos::FileMode::kRandom, kRecordLength);
    const int64_t body_count = held_count(files, kBodyFile, true);
    const int64_t old_count = held_count(files, kDetailsFile, false);
    int64_t new_count = held_count(files, kNewDetailsFile, false);
    dos::Record header(kLength), detail(kLength), control(kLength);
    auto names_back = [&](int number, int64_t count, int64_t p, int64_t r) {
      if (p < 2 || p > count + 1) return false;
      files.get(number, static_cast<int32_t>(p), detail);
      return pshdr::PSHDR_BODY_REC.get(detail) == r;
    };
    for (int64_t r = 2; r <= body_count + 1;) {
      files.get(kBodyFile, static_cast<int32_t>(r), header);
      if (!is_header(header.bytes())) {
        ++r;
        continue;
      }
      const int p = psbdy::HDR_PSHDR_REC.get(header);
      if (p > 0 && !names_back(kNewDetailsFile, new_count, p, r)) {
        int16_t now = 0;
        if (names_back(kNewDetailsFile, new_count, new_count + 1, r)) {
          // Carried over already by a finish stopped before it linked the
          // header: the last details, counted, naming it.
          now = static_cast<int16_t>(new_count + 1);
        } else if (names_back(kDetailsFile, old_count, p, r) && new_count < 32766) {
          now = static_cast<int16_t>(++new_count + 1);
          files.put(kNewDetailsFile, now, detail);
          files.get(kNewDetailsFile, 1, control);
          pshdr::PSHDR_COUNT.set(control, static_cast<int16_t>(new_count));
          files.put(kNewDetailsFile, 1, control);
        }
        psbdy::HDR_PSHDR_REC.set(header, now);
        files.put(kBodyFile, static_cast<int32_t>(r), header);
      }
      const int items = std::clamp<int>(psbdy::HDR_ITEM_COUNT.get(header), 0, kMaxItemCount);
      const int payments = std::clamp<int>(psbdy::HDR_PAYMENT_COUNT.get(header), 0, kMaxPaymentCount);
      r += 1 + items + payments;
    }
    files.flush(kNewDetailsFile);
    files.flush(kBodyFile);
    files.close(kNewDetailsFile);
  });
}

}  // namespace

bool finish_interrupted_removal(dos::FileTable& files, dos::Statements& statements, const Names& names) {
  if (files.find(names.marker).empty()) return false;
  open_live_files(files, statements, names);
  if (!files.find(names.new_body).empty()) {
    // Stopped before PSBDY was replaced: the live files are the ones it
    // started from, with whatever the stations wrote since, and putting the
    // copies in their place would lose that. The removal is undone instead;
    // it is run again from the start.
    statements.stmt(kUndoStatement, [&] {
      for (const std::string* name : {&names.new_body, &names.new_details, &names.marker})
        if (!files.find(*name).empty()) files.kill(*name);
    });
  } else {
    if (!files.find(names.new_details).empty()) carry_over_details(files, statements, names);
    replace_both(files, statements, names);
  }
  close_all(files, statements);
  return true;
}

Outcome remove_posted_invoices(dos::FileTable& files, dos::Statements& statements, const Names& names,
                               std::string_view cut_off, const Screen& screen) {
  open_live_files(files, statements, names);
  std::optional<int32_t> body_count;
  std::optional<int32_t> detail_count;
  std::string body;
  std::string details;
  statements.stmt(kReadBodyStatement, [&] {
    const int64_t length = files.lof(kBodyFile);
    const int64_t raw = length > 0 ? int64_t{psbdy::BODY_RECORD_COUNT.get(
                                         [&] { dos::Record r; files.get(kBodyFile, 1, r); return r; }())}
                                   : 0;
    body_count = agreed_count(length, raw);
    if (body_count) body = data_records(files, kBodyFile, *body_count);
  });
  statements.stmt(kReadDetailsStatement, [&] {
    const int64_t length = files.lof(kDetailsFile);
    const int64_t raw = length > 0 ? int64_t{pshdr::PSHDR_COUNT.get(
                                         [&] { dos::Record r; files.get(kDetailsFile, 1, r); return r; }())}
                                   : 0;
    detail_count = agreed_count(length, raw);
    if (detail_count) details = data_records(files, kDetailsFile, *detail_count);
  });
  if (!body_count || !detail_count) {
    close_all(files, statements);
    return body_count ? Outcome::kDetailsCountDisagrees : Outcome::kBodyCountDisagrees;
  }

  const Plan plan = plan_removal(body, details, cut_off, screen);
  statements.stmt(kEmptyNewBodyStatement, [&] { open_empty(files, kNewBodyFile, names.new_body); });
  statements.stmt(kWriteNewBodyStatement,
                  [&] { write_whole(files, kNewBodyFile, body_control(plan), plan.body); });
  statements.stmt(kEmptyNewDetailsStatement, [&] { open_empty(files, kNewDetailsFile, names.new_details); });
  statements.stmt(kWriteNewDetailsStatement,
                  [&] { write_whole(files, kNewDetailsFile, details_control(plan), plan.details); });
  statements.stmt(kWriteMarkerStatement, [&] {
    open_empty(files, kMarkerFile, names.marker);
    write_whole(files, kMarkerFile, names.body + " " + names.details + "\r\n", "");
  });
  replace_both(files, statements, names);
  close_all(files, statements);
  return Outcome::kDone;
}

}  // namespace orv::removal
