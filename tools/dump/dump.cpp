/*
 * Turns the bytes of a data file into readable text, with named fields wherever a layout is known.
 * The file's name selects an entry of a catalogue, which gives the record length and a classifier.
 * The classifier sees all the records at once, because counts in record 1 and transaction headers
 * decide what the later ones are, and it answers with one kind per record. Each record is then
 * printed field by field in byte order, or raw with a label saying why. The posting journal has no
 * fixed records and takes its own path through its decoder. The same classification also serves
 * callers who want only the layouts.
 */
#include "tools/dump/dump.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/posting_journal.h"
#include "store/posting_layouts.h"
#include "store/product_lines.h"
#include "store/system_files.h"
#include "store/terms_and_types.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv::dump {

namespace {

// Two digits for each byte with a blank between, so the bytes 10 and 255 give "0a ff". The loop
// variable is unsigned because a negative char would index outside the digits.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The output is plain printable ASCII whatever the input holds: quotes and backslashes get a
// backslash, and bytes outside 32 to 126 become \x and two hex digits. A carriage return shows as
// \x0d, so a field cannot break the line it is printed on.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + hex(std::string(1, static_cast<char>(c)));
    }
  }
  return out + "\"";
}

// With no precision given, to_chars writes the fewest digits that read back as the same value of
// that type. Keeping the type matters: a single of 0.1 prints as 0.1, while widened to a double it
// would show the digits of its rounding.
template <typename T>
std::string shortest(T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "?";
}

// A real as its shortest exact text; a NaN with its stored bytes too, as NaNs
// of different bits print alike.
template <typename T>
std::string real_text(T value, std::string_view stored) {
  return std::isnan(value) ? shortest(value) + " (" + hex(stored) + ")" : shortest(value);
}

// The position is passed apart from the field because an array field is read once per element,
// each at its own place.
std::string value_at(const dos::Record& r, const FieldSpec& f, int pos) {
  switch (f.type) {
    case FieldType::kText: return quoted(r.text(pos, f.width));
    case FieldType::kBytes: return hex(r.text(pos, f.width));
    case FieldType::kInt16: return std::to_string(r.i16(pos));
    case FieldType::kLong: return std::to_string(r.i32(pos));
    case FieldType::kSingle: return real_text(r.f32(pos), r.text(pos, 4));
    case FieldType::kDouble: return real_text(r.f64(pos), r.text(pos, 8));
  }
  return "?";
}

// Long fillers are shortened to a count: 12 spaces give "12 blanks". Empty input passes the first
// test too and gives "0 blanks". Anything mixed is printed in full.
std::string unnamed_value(std::string_view bytes) {
  const std::string n = std::to_string(bytes.size());
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; }))
    return n + (bytes.size() == 1 ? " blank" : " blanks");
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; }))
    return n + (bytes.size() == 1 ? " zero byte" : " zero bytes");
  return quoted(bytes);
}

// What one record of a file is: a layout, or raw bytes with a label.
struct Kind {
  // Null means the record is printed raw, and the label then says why. With a layout, the label is
  // an optional addition to the layout's name. The layout is not owned and must outlive the kind.
  const RecordLayout* layout = nullptr;
  std::string label;
};
using Records = std::vector<dos::Record>;
using Classifier = std::function<std::vector<Kind>(const Records&)>;

// A name matches either bare or with exactly suffix_length characters after it.
struct FileKind {
  std::string_view name;  // upper case, without ending
  // The characters a name takes after it: a location (INVENT, INDEX), a
  // period or year suffix (GLBKET, ARPROF, ARSALE), both (INSA).
  int suffix_length;
  int record_length;
  Classifier classify;
};

// The count comes from the file and may be anything. A negative one is taken as 0, and the upper
// limit stays one below the largest int. Without records there is no count to read, so the answer
// is 0.
template <class CountField>
int count_in(const Records& recs, const CountField& field) {
  return recs.empty() ? 0 : static_cast<int>(std::clamp<int64_t>(field.get(recs[0]), 0, INT32_MAX - 1));
}

// Record 1 through first_layout, records first .. first + count - 1 through
// layout (count from record 1's field), every other record raw.
template <class CountField>
Classifier counted(const RecordLayout& first_layout, const CountField& count, int first,
                   const RecordLayout& layout) {
  // The layouts and the count field are captured by reference, and the catalogue keeps the
  // classifier until the program ends, so they must be objects of static lifetime and not
  // temporaries.
  return [&first_layout, &count, first, &layout](const Records& recs) {
    std::vector<Kind> kinds(recs.size(), Kind{nullptr, "not in use"});
    if (recs.empty()) return kinds;
    kinds[0] = {&first_layout, ""};
    const int n = count_in(recs, count);
    // The test is written as r - first < n because first + n could overflow with a very large
    // count. With first 2 and a count of 3 the records are 2, 3 and 4; a file of three records
    // stops the loop at 3.
    for (int r = first; r - first < n && r <= static_cast<int>(recs.size()); ++r)
      kinds[static_cast<size_t>(r - 1)] = {&layout, ""};
    return kinds;
  };
}

// For files without a header record: record 1 is already data.
Classifier every(const RecordLayout& layout) {
  return [&layout](const Records& recs) { return std::vector<Kind>(recs.size(), Kind{&layout, ""}); };
}

// Walks the transactions from header to header, since an item or payment record can be told only
// by its place after its header.
std::vector<Kind> classify_psbdy(const Records& recs) {
  std::vector<Kind> kinds(recs.size(), Kind{nullptr, "beyond BODY_RECORD_COUNT"});
  if (recs.empty()) return kinds;
  kinds[0] = {&psbdy::kControl, ""};
  // The count leaves out the control record, so the last record in use is the count + 1: a count
  // of 10 ends at record 11. It is worked out in 64 bits and held to the records the file really
  // has.
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(
      std::max<int64_t>(0, psbdy::BODY_RECORD_COUNT.get(recs[0])) + 1,
      static_cast<int64_t>(recs.size())));
  for (int32_t r = 2; r <= last;) {
    const dos::Record& rec = recs[static_cast<size_t>(r - 1)];
    // A record that should start a transaction but is no header is labelled and passed by one
    // step, so the walk picks up again at the next header.
    if (psbdy::RECORD_KIND.get(rec)[0] != psbdy::kHeaderKind) {
      kinds[static_cast<size_t>(r - 1)] = {nullptr, "not part of a transaction"};
      ++r;
      continue;
    }
    // The loops below index kinds without a check of their own, so the extent has to stay within
    // last, and its next record has to lie beyond r for the walk to move on.
    const TransactionExtent t = transaction_extent(rec, r, last);
    kinds[static_cast<size_t>(r - 1)] = {&psbdy::header_layout(rec), ""};
    for (int32_t i = t.first_item(); i < t.first_payment(); ++i)
      kinds[static_cast<size_t>(i - 1)] = {&psbdy::kItem, ""};
    for (int32_t p = t.first_payment(); p < t.next_record(); ++p)
      kinds[static_cast<size_t>(p - 1)] = {&psbdy::kPayment, ""};
    r = t.next_record();
  }
  return kinds;
}

std::vector<Kind> classify_pscc(const Records& recs) {
  std::vector<Kind> kinds(recs.size(), Kind{&pscc::kCard, ""});
  if (!recs.empty()) kinds[0] = {&pscc::kSettings, ""};
  // The index counts from 0, so the first one marked here is the record after the last one in use.
  for (size_t i = pscc::kRecordCount; i < kinds.size(); ++i) kinds[i] = {nullptr, "beyond record 20"};
  return kinds;
}

// The order matters: the divisions are laid out first, then record 6 and the form layouts are set
// over them, and only what is still without a layout gets the label.
std::vector<Kind> classify_sysparam(const Records& recs) {
  std::vector<Kind> kinds =
      counted(sysparam::kCount, sysparam::DIVISION_RECORD_COUNT, sysparam::kFirstDivisionRecord,
              sysparam::kDivision)(recs);
  // Record 6 takes its general layout only when the count of divisions does not already reach it.
  if (recs.size() >= 6 && kinds[5].layout == nullptr) kinds[5] = {&sysparam::kGeneral6, ""};
  for (int base : {sysparam::kReceiptLayoutBase, sysparam::kInvoiceLayoutBase})
    for (int k = 0; k < sysparam::kLayoutRecordCount; ++k) {
      // The receipt and the invoice layouts are blocks of equal length, each at its own base from
      // the first layout record. A short file simply leaves out the records it lacks.
      const size_t r = static_cast<size_t>(sysparam::kFirstLayoutRecord + base + k);
      if (r <= recs.size()) kinds[r - 1] = {&sysparam::form_layout_record(base, k), ""};
    }
  for (Kind& k : kinds)
    if (k.layout == nullptr) k.label = "not read by these programs";
  return kinds;
}

std::vector<Kind> classify_glspacct(const Records& recs) {
  std::vector<Kind> kinds = counted(glspacct::kCount, glspacct::DISTRIBUTION_COUNT,
                                    glspacct::kFirstRuleRecord, glspacct::kRule)(recs);
  // These records are special accounts whatever the rule count says, so they are set after the
  // rules. Record 17 is not among them and keeps what the rule count gave it.
  for (int r : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19})
    if (r <= static_cast<int>(recs.size())) kinds[static_cast<size_t>(r - 1)] = {&glspacct::kSpecialAccount, ""};
  return kinds;
}

// This index has a single run, counted by the same field as run B of the two-run indexes, so it
// goes through the plain counted classifier.
constexpr FieldSpec kGlIndexHeaderFields[] = {RUN_B_COUNT};
constexpr RecordLayout kGlIndexHeader{"GLINDEX header", 8, kGlIndexHeaderFields};
constexpr RecordLayout kGlIndexEntry{"GLINDEX entry", 8, kGlIndexEntryFields};
constexpr RecordLayout kArIndexHeader{"ARINDEX header", 8, kIndexHeaderFields};
constexpr RecordLayout kArIndexEntry{"ARINDEX entry", 8, kArIndexEntryFields};
constexpr RecordLayout kProductIndexHeader{"INDEX header", 16, kIndexHeaderFields};
constexpr RecordLayout kProductIndexEntry{"INDEX entry", 16, kProductIndexEntryFields};

// Entry k of run B is in record k + 1, just after the header; entry k of run A is in record
// RUN_A_BASE + k. The labels give the number within the run, which the record number alone does
// not show.
Classifier two_runs(const RecordLayout& header, const RecordLayout& entry) {
  return [&header, &entry](const Records& recs) {
    std::vector<Kind> kinds(recs.size(), Kind{nullptr, "not in a run"});
    if (recs.empty()) return kinds;
    kinds[0] = {&header, ""};
    // Held to the run's capacity, so that too large a count does not label records beyond run B's
    // own area as its entries.
    const int b = std::min(count_in(recs, RUN_B_COUNT), kRunBCapacity);
    const int a = count_in(recs, RUN_A_COUNT);
    for (int k = 1; k <= b && k + 1 <= static_cast<int>(recs.size()); ++k)
      kinds[static_cast<size_t>(k)] = {&entry, "run B entry " + std::to_string(k)};
    for (int k = 1; k <= a && RUN_A_BASE + k <= static_cast<int>(recs.size()); ++k)
      kinds[static_cast<size_t>(RUN_A_BASE + k - 1)] = {&entry, "run A entry " + std::to_string(k)};
    return kinds;
  };
}

// Built at the first call and never changed after that, so the pointers kind_of hands out stay
// valid.
const std::vector<FileKind>& catalogue() {
  static const std::vector<FileKind> files = {
      {"PSBDY", 0, kTransactionRecordLength, classify_psbdy},
      {"PSHDR", 0, kTransactionRecordLength,
       counted(pshdr::kControl, pshdr::PSHDR_COUNT, 2, pshdr::kDetail)},
      {"PSCC", 0, pscc::kRecordLength, classify_pscc},
      {"POLLING", 0, polling::kRecordLength, every(polling::kTransfer)},
      {"SYSPARAM", 0, sysparam::kRecordLength, classify_sysparam},
      {"SYSPASWD", 0, syspaswd::kRecordLength,
       counted(syspaswd::kCount, syspaswd::CLERK_COUNT, 2, syspaswd::kClerk)},
      {"GLACCTS", 0, glaccts::kRecordLength, every(glaccts::kAccount)},
      {"GLINDEX", 0, GLINDEX.record_length,
       counted(kGlIndexHeader, RUN_B_COUNT, 2, kGlIndexEntry)},
      {"GLSPACCT", 0, glspacct::kRecordLength, classify_glspacct},
      {"ARCUSTS", 0, arcusts::kRecordLength,
       counted(arcusts::kHeader, arcusts::CUSTOMER_COUNT, 2, arcusts::kCustomer)},
      {"ARINDEX", 0, ARINDEX.record_length, two_runs(kArIndexHeader, kArIndexEntry)},
      {"INVENT", 2, invent::kRecordLength, every(invent::kProduct)},
      {"INDEX", 2, INDEX.record_length, two_runs(kProductIndexHeader, kProductIndexEntry)},
      {"INSERIAL", 0, inserial::kRecordLength, every(inserial::kSerial)},
      {"ARSALREP", 0, arsalrep::kRecordLength,
       counted(arsalrep::kCount, arsalrep::REP_RECORD_COUNT, 2, arsalrep::kRep)},
      {"INPRLINE", 0, inprline::kRecordLength,
       counted(inprline::kCount, inprline::PRODUCT_LINE_COUNT, 2, inprline::kLine)},
      {"GLBKET", 2, glbket::kRecordLength, counted(glbket::kHeader, glbket::ENTRY_COUNT, 2, glbket::kEntry)},
      {"GLBUDGET", 0, glbudget::kRecordLength, every(glbudget::kBudget)},
      {"ARBKET", 0, arbket::kRecordLength, counted(arbket::kCount, arbket::ARBKET_ITEM_COUNT, 2, arbket::kItem)},
      {"ARSALE", 2, arsale::kRecordLength,
       counted(arsale::kCount, arsale::ARSALE_CUSTOMER_COUNT, 2, arsale::kCustomer)},
      {"INSA", 4, insa::kRecordLength, counted(insa::kCount, insa::INSA_PRODUCT_COUNT, 2, insa::kProduct)},
      {"ARPROF", 2, arprof::kRecordLength, counted(arprof::kCount, arprof::ARPROF_COUNT, 2, arprof::kRecord)},
      {"ARTERM", 0, arterm::kRecordLength,
       counted(arterm::kCount, arterm::TERMS_RECORD_COUNT, 2, arterm::kTerm)},
      {"ARTYPE", 0, artype::kRecordLength,
       counted(artype::kCount, artype::TYPE_RECORD_COUNT, 2, artype::kType)},
  };
  return files;
}

// Drops folders with either slash and everything from the first dot, then goes to upper case:
// data/invent01.rnd gives INVENT01.
std::string base_name(std::string_view file_name) {
  const size_t slash = file_name.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

const FileKind* kind_of(std::string_view file_name) {
  const std::string name = base_name(file_name);
  for (const FileKind& k : catalogue()) {
    if (name == k.name) return &k;
    // The length must fit exactly as well as the start of the name: INVENT01 is found, INVENT1 and
    // INVENT001 are not.
    if (k.suffix_length > 0 && name.size() == k.name.size() + static_cast<size_t>(k.suffix_length) &&
        name.starts_with(k.name))
      return &k;
  }
  return nullptr;
}

}  // namespace

// Lines are collected with their positions first and sorted afterwards, because array elements may
// interleave with other fields and the unnamed bytes fall in the gaps between them.
std::string dump_record(const dos::Record& record, const RecordLayout& layout) {
  struct Line {
    int pos;
    std::string text;
  };
  std::vector<Line> lines;
  for (const FieldSpec& f : layout.fields)
    for (int e = 0; e < f.count; ++e) {
      // Element e lies e strides after the first: a field at 5 with stride 4 and three elements is
      // read at 5, 9 and 13, and printed with (1), (2) and (3).
      const int pos = f.pos + e * f.stride;
      std::string name(f.name);
      if (f.count > 1) name += "(" + std::to_string(e + 1) + ")";
      lines.push_back({pos, name + " = " + value_at(record, f, pos)});
    }
  for (ByteRange r : unnamed_ranges(layout))
    lines.push_back({r.first, "(bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                                  ") = " + unnamed_value(record.text(r.first, r.last - r.first + 1))});
  // The sort is stable, so fields that share a position keep the order the layout lists them in.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.pos < b.pos; });
  std::string out;
  for (const Line& l : lines) out += l.text + "\n";
  return out;
}

// POSTJRNL: the journal head, each entry's head with its old and new image,
// and what the journal amounts to.
std::string dump_journal(std::string_view bytes) {
  std::string out = "== POSTJRNL: " + std::to_string(bytes.size()) + " bytes\n";
  const postjrnl::Reading reading = postjrnl::decode(bytes);
  // Only a committed plan is taken apart. In the other states the bytes are printed raw after a
  // line that names the state.
  if (reading.state != postjrnl::State::kCommitted) {
    out += reading.state == postjrnl::State::kEmpty ? "(empty: no plan)\n"
                                                     : "(no whole committed plan: dropped at the next run)\n";
    return out + (bytes.empty() ? "" : "(bytes 1-" + std::to_string(bytes.size()) + ") = " + unnamed_value(bytes) + "\n");
  }
  dos::Record head(postjrnl::kHeadLength);
  head.assign(bytes.substr(0, postjrnl::kHeadLength));
  out += "(committed: finished at the next run)\n-- " + std::string(postjrnl::kHead.name) + "\n" +
         dump_record(head, postjrnl::kHead);
  int k = 0;
  for (const postjrnl::Entry& e : reading.plan.entries) {
    // The decoded plan holds values and not the entry head's bytes, so a head is put together
    // again from them, on blanks, to print it through its layout like other records.
    dos::Record entry(postjrnl::kEntryHeadLength);
    entry.bytes().assign(postjrnl::kEntryHeadLength, ' ');
    postjrnl::ENTRY_FILE.set(entry, e.file);
    postjrnl::ENTRY_RECORD_LENGTH.set(entry, static_cast<int16_t>(e.record_length));
    postjrnl::ENTRY_RECORD.set(entry, e.record);
    out += "-- entry " + std::to_string(++k) + "\n" + dump_record(entry, postjrnl::kEntryHead);
    out += "old image = " + unnamed_value(e.old_image) + "\nnew image = " + unnamed_value(e.new_image) + "\n";
  }
  return out;
}

// The journal is not in the catalogue, as it has no fixed record length, so it is asked for by
// name.
bool known_file(std::string_view file_name) {
  return kind_of(file_name) != nullptr || base_name(file_name) == postjrnl::kName;
}

namespace {

// Bytes after the last whole record are left out: 300 bytes at a length of 128 give two records
// and drop 44. The caller has to deal with the rest.
Records whole_records(const FileKind& kind, std::string_view bytes) {
  const size_t length = static_cast<size_t>(kind.record_length);
  Records recs;
  for (size_t at = 0; at + length <= bytes.size(); at += length) {
    dos::Record r(kind.record_length);
    r.assign(bytes.substr(at, length));
    recs.push_back(std::move(r));
  }
  return recs;
}

}  // namespace

// Element i of the layouts belongs to record i + 1, with null for a raw record. A name outside the
// catalogue gives the result as first constructed, and so does the journal, although known_file
// accepts it.
FileRecords file_records(std::string_view file_name, std::string_view bytes) {
  FileRecords out;
  const FileKind* kind = kind_of(file_name);
  if (kind == nullptr) return out;
  out.record_length = kind->record_length;
  for (const Kind& k : kind->classify(whole_records(*kind, bytes))) out.layouts.push_back(k.layout);
  return out;
}

std::string dump_file(std::string_view file_name, std::string_view bytes) {
  if (base_name(file_name) == postjrnl::kName) return dump_journal(bytes);
  const FileKind* kind = kind_of(file_name);
  if (kind == nullptr) return "unknown data file: " + std::string(file_name) + "\n";
  const size_t length = static_cast<size_t>(kind->record_length);
  const Records recs = whole_records(*kind, bytes);
  std::string out = "== " + base_name(file_name) + ": " + std::to_string(bytes.size()) +
                    " bytes, " + std::to_string(recs.size()) + " records of " +
                    std::to_string(length) + " bytes\n";
  // The form is told from the length of the whole file alone, so the note appears before the
  // records, which are still printed through the current layout.
  if (kind->name == "PSCC" && pscc::file_form(static_cast<int64_t>(bytes.size())) == pscc::FileForm::kOld)
    out += "(not the current layout: a file of this length is the old one, converted at start)\n";
  if (kind->name == "PSCC" && pscc::file_form(static_cast<int64_t>(bytes.size())) == pscc::FileForm::kDamaged)
    out += "(a length of neither layout: the file is damaged; KELD neither reads nor converts it)\n";
  const std::vector<Kind> kinds = kind->classify(recs);
  // The classifier gives exactly one kind per record, which is what allows both lists to share
  // this index.
  for (size_t i = 0; i < recs.size(); ++i) {
    const Kind& k = kinds[i];
    out += "-- record " + std::to_string(i + 1) + ": ";
    if (k.layout == nullptr) {
      out += k.label + "\n" + "(bytes 1-" + std::to_string(length) + ") = " +
             unnamed_value(recs[i].bytes()) + "\n";
      continue;
    }
    out += std::string(k.layout->name) + (k.label.empty() ? "" : ", " + k.label) + "\n";
    out += dump_record(recs[i], *k.layout);
  }
  // What whole_records left out is printed here, so the end of a cut-off file still shows: for 300
  // bytes at a length of 128, the last 44.
  const size_t rest = bytes.size() % length;
  if (rest > 0)
    out += "-- a partial record of " + std::to_string(rest) + " bytes\n" +
           unnamed_value(bytes.substr(bytes.size() - rest)) + "\n";
  return out;
}

}  // namespace orv::dump
