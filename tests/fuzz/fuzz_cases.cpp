#include "tests/fuzz/fuzz_cases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <sys/resource.h>

#include "platform/dos_error.h"
#include "platform/headless_screen.h"
#include "platform/config.h"
#include "platform/host_command_interpreter.h"
#include "platform/keyboard.h"
#include "platform/program_control.h"
#include "platform/program_main.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"
#include "suite/installation.h"
#include "tests/fuzz/fuzz_programs.h"
#include "tests/support/host_file.h"
#include "tests/support/program_resource.h"
#include "tests/support/test_machine.h"
#include "tools/demo/demo_store.h"
#include "tools/dump/dump.h"
#include "suite/pos_menu.h"
#include "suite/sales_program.h"
#include "suite/top_program.h"
#include "tools/resource/text_resource_builder.h"
#include "tools/soak/soak_check.h"
#include "utilities/keld/invoice_removal.h"
#include "utilities/program_tables.h"

namespace orv::fuzz {

namespace {

namespace fs = std::filesystem;

// The case's random numbers: SplitMix64, the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1996) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1 (n > 0).
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  uint64_t state_;
};

// A keyboard that answers a wait on a dry script with the keys that leave a
// screen (Esc, Space, F10, N, Enter in a fixed turn, and the business day's date where a date is asked for) a bounded number of times, so
// that damage which changes the program's path still lets it come to an end;
// past that the script runs dry and the case counts as one that never ends.
class TailKeyboard : public dos::Keyboard {
 public:
  TailKeyboard(dos::ScriptedKeyboard& keys, const dos::Screen& screen) : keys_(keys), screen_(screen) {}
  std::string inkey() override { return keys_.inkey(); }
  std::string read_key() override {
    // A message the program waits on: the stop of a report at an invoice
    // it cannot print, read before the way out writes over it.
    for (int row = 23; row <= 25 && stop_message.empty(); ++row)
      if (const std::string text = dos::screen_row_text(screen_, row);
          text.find(" has an amount that is not a number") != std::string::npos)
        stop_message = text;
    // A failing printer's question, answered as the case says; a clerk who
    // has waited kWaitLimit times gives up, as waiting never ends where the
    // printer lost the job (a print program that refused it at its end).
    if (!wait_answer.empty() && keys_.keys_left() == 0 &&
        dos::screen_row_text(screen_, 25).find("Do you wish to wait?") != std::string::npos) {
      ++waits_answered;
      const std::string answer = waits_answered > kWaitLimit ? "N" : wait_answer;
      if (answer == "N") gave_up = true;
      keys_.type(answer);
      return keys_.read_key();
    }
    static const char* const kTail[] = {"{ESC}", "{SPACE}", "{F10}", "{ESC}", "{F10}", "N", "{SPACE}", "{ENTER}"};
    if (keys_.keys_left() == 0 && tail_ < kTailLimit) {
      ++tail_;
      // A date field asks for a date before any key leaves it.
      std::string hint = dos::screen_row_text(screen_, 24);
      std::transform(hint.begin(), hint.end(), hint.begin(), [](unsigned char c) { return std::tolower(c); });
      const bool no_bank = (dos::screen_row_text(screen_, 24) + dos::screen_row_text(screen_, 25))
                               .find("Need bank account") != std::string::npos;
      if (dos::screen_row_text(screen_, 25).find("Press") != std::string::npos) hint.clear();  // a message waits
      // In each of the three typing orders a damaged DATE_FORMAT may choose.
      static const char* const kDates[] = {"{TAB}120696", "{TAB}961206", "{TAB}061296"};
      // Each round of the turn starts one key later, so that no screen
      // whose own round of keys matches the turn's keeps it from its Esc.
      // KELD's tender set-up after a conversion is left only with the cash
      // bank account entered (the demo store's bank).
      if (no_bank && tail_ % 2 == 0)
        keys_.type(" {END}{TAB}101000{ENTER}{F10}");
      else
        keys_.type(hint.find("date") != std::string::npos && tail_ % 3 == 0 ? kDates[(tail_ / 3) % 3]
                                                                           : kTail[(tail_ + tail_ / 8) % 8]);
    }
    return keys_.read_key();
  }
  static constexpr int kTailLimit = 400;
  static constexpr int kWaitLimit = 20;
  std::string stop_message;  // the first that was shown, if any
  std::string wait_answer;   // to "Do you wish to wait?": "Y", "N" or "" (the tail's)
  int waits_answered = 0;
  bool gave_up = false;      // answered N

 private:
  dos::ScriptedKeyboard& keys_;
  const dos::Screen& screen_;
  int tail_ = 0;
};

struct Program {
  std::string code;
  std::string exe;  // the built program file
  FrameTable frame;
  std::vector<std::string> scripts;
  std::function<void(SharedBlock&, Random&)> tune;  // caller, record, ...
  std::function<void(dos::Machine&, SharedBlock&)> run;
  // Only reads the data files (GRAX, HULV, TOVY): whatever block it is
  // handed, it writes none. Of the others, a damaged block may ask for
  // another job (a batch posting in place of one transaction), so their
  // files are held only to what the undamaged run leaves alone.
  bool reads_only = false;
  // The data files its main job reads, damaged in most cases.
  std::vector<std::string> reads = {};
};

const std::vector<Program>& programs() {
  static const std::vector<Program> list = [] {
    const std::string dir = ORV_PROGRAM_DIR;
    const std::string day = "{TAB}120696{TAB}120696";
    std::vector<Program> p;
    p.push_back({"GRAX", dir + "/GRAX0702.EXE", grax_frame(),
                 {"01{ENTER}{ENTER}{ENTER}" + day + "{ENTER}{ENTER}{ENTER}Y{SPACE}",
                  "01{ENTER}{ENTER}{ENTER}" + day + "Y{SPACE}", "{ENTER}{ENTER}" + day + "{ENTER}{ENTER}{ENTER}Y{SPACE}",
                  "02{END}{ENTER}Y{SPACE}"},
                 [](SharedBlock& b, Random& r) {
                   static const std::vector<std::string> callers = {"MENU0702", "FENX0702", "GIRT0702"};
                   b.CALLER_NAME = r.pick(callers);
                 },
                 run_grax, true,
                 {"PSBDY.RND", "PSHDR.RND", "PSCC.RND", "SYSPARAM.RND", "SYSPASWD.RND", "INVENT01.RND", "INDEX01.RND",
                  "INPRLINE.RND", "ARSALREP.RND"}});
    p.push_back({"HULV", dir + "/HULV0702.EXE", hulv_frame(),
                 {"01{ENTER}{ENTER}{ENTER}1{ENTER}Y{SPACE}", "01{ENTER}{ENTER}{ENTER}2Y{SPACE}",
                  "01{ENTER}{ENTER}{ENTER}3{ENTER}{ENTER}{ENTER}Y{SPACE}",
                  "01{ENTER}{ENTER}{ENTER}2" + day + "NY{SPACE}"},
                 [](SharedBlock& b, Random& r) {
                   static const std::vector<std::string> callers = {"MENU0702", "QUAM0702", "RYDO0702"};
                   b.CALLER_NAME = r.pick(callers);
                 },
                 run_hulv, true,
                 {"PSBDY.RND", "PSHDR.RND", "PSCC.RND", "SYSPARAM.RND", "SYSPASWD.RND", "INVENT01.RND", "INDEX01.RND",
                  "ARSALREP.RND", "ARCUSTS.RND", "ARINDEX.RND"}});
    p.push_back({"TOVY", dir + "/TOVY0702.EXE", tovy_frame(),
                 {"{F3}{F3}{F4}{F4}{F10}", "{F3}{F3}{F3}{F3}{F3}{F3}{F10}", "{F4}{F4}{F4}{F4}{F10}",
                  "{TAB}901{ENTER}{ENTER}", "{TAB}905{ENTER}{ENTER}", "{TAB}920{ENTER}{ENTER}"},
                 [](SharedBlock& b, Random& r) {
                   if (r.below(3) == 0) {
                     b.CALLER_NAME = "LURF0702";
                     static const std::vector<int32_t> records = {2, 5, 8, 11, 14, 3, 0, -1, 99999, 2147483647};
                     b.TRANSACTION_RECORD = r.pick(records);
                   }
                 },
                 run_tovy, true,
                 {"PSBDY.RND", "PSHDR.RND", "PSCC.RND", "SYSPARAM.RND", "INVENT01.RND", "INDEX01.RND", "INSERIAL.RND",
                  "ARCUSTS.RND", "ARTERM.RND"}});
    p.push_back({"FARN", dir + "/FARN0702.EXE", farn_frame(),
                 {"{ESC}", "3NN2YYY{ESC}", "4{PGDN}{PGDN}{PGDN}{TAB}12{ENTER}{ESC}N{ESC}", "5{ESC}N{ESC}",
                  "1{ESC}N{ESC}"},
                 nullptr, run_farn, false, {"SYSPARAM.RND", "PSCC.RND"}});
    p.push_back({"WINQ", dir + "/WINQ0702.EXE", winq_frame(),
                 {"{SPACE}", "AA{ENTER}{SPACE}", "AA{ENTER}{ENTER}{ENTER}{ESC}", "Y{ENTER}"}, nullptr,
                 run_winq, false, {"PSCC.RND", "SYSPARAM.RND", "ARTYPE.RND", "ARTERM.RND", "ARSALREP.RND"}});
    p.push_back({"KELD", dir + "/KELD0702.EXE", keld_frame(),
                 {"{ESC}", "1{ESC}", "2{ESC}", "3{ESC}", "{DOWN}{ENTER}{ESC}"}, nullptr, run_keld});
    p.push_back({"JEBA", ORV_JEBA_PROGRAM, jeba_frame(), {"Y", "N", "Y{ESC}N"},
                 [](SharedBlock& b, Random& r) {
                   if (r.below(3) == 0) {
                     b.CALLER_NAME = "LURF0702";
                     static const std::vector<int32_t> records = {2, 5, 0, -1, 99999};
                     b.TRANSACTION_RECORD = r.pick(records);
                   }
                 },
                 run_jeba});
    p.push_back({"ORVANTIS", dir + "/ORVANTIS.EXE", orvantis_frame(),
                 {"manager{ENTER}LAKE9{ENTER}", "clerk{ENTER}COUNTER{ENTER}", "super{ENTER}FLOOR5{ENTER}"},
                 nullptr, run_orvantis, false, {"SYSPASWD.RND", "SYSPARAM.RND", "PSCC.RND"}});
    p.push_back({"LURF", dir + "/LURF0702.EXE", lurf_frame(),
                 {"{ESC}", "{DOWN}{ENTER}", "{DOWN}{DOWN}{DOWN}{ENTER}", "{F3}", "{END}{ENTER}"}, nullptr, run_lurf, false,
                 {"PSBDY.RND", "PSHDR.RND", "PSCC.RND", "SYSPARAM.RND"}});
    p.push_back({"MENU", dir + "/MENU0702.EXE", menu_frame(), {"{ESC}", "{DOWN}{ENTER}", "{END}{ENTER}"}, nullptr,
                 run_menu});
    return p;
  }();
  return list;
}

// The demo store's files, made once: name (in DATA) -> bytes.
const std::map<std::string, std::string>& demo_files() {
  static const std::map<std::string, std::string> files = [] {
    dos::TempFolder folder;
    test::StoreBuilder store;
    demo::build_demo_store(store, 1996);
    store.write(folder.path());
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder.path()))
      if (e.is_regular_file()) out[e.path().filename().string()] = folder.read(e.path().filename().string());
    return out;
  }();
  return files;
}

const std::string& program_file(const std::string& path) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.emplace(path, test::read_host_file(path)).first;
  return it->second;
}


std::string hex_of(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Places where a field of a type lies in a file: 0-based byte offsets.
struct Spot {
  size_t offset;
  int record;  // 1-based
  std::string field;
  FieldType type;
  int width;
};

std::vector<Spot> spots(const std::string& name, const std::string& bytes, std::initializer_list<FieldType> types) {
  std::vector<Spot> out;
  const dump::FileRecords f = dump::file_records(name, bytes);
  for (size_t r = 0; r < f.layouts.size(); ++r) {
    if (f.layouts[r] == nullptr) continue;
    for (const FieldSpec& s : f.layouts[r]->fields) {
      if (std::find(types.begin(), types.end(), s.type) == types.end()) continue;
      for (int e = 0; e < s.count; ++e)
        out.push_back({r * static_cast<size_t>(f.record_length) + static_cast<size_t>(s.pos - 1 + e * s.stride),
                       static_cast<int>(r + 1), std::string(s.name), s.type, s.width});
    }
  }
  return out;
}

template <class T>
std::string raw(T value) {
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

// Damages one data file of files; returns what was done, "" when the kind
// finds nothing to damage in the file chosen.
std::string damage_store(std::map<std::string, std::string>& files, const std::vector<std::string>& reads, Damage kind,
                         Random& r) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files)
    if (!bytes.empty() && name[0] != '.') names.push_back(name);  // not the platform's lock table
  std::vector<std::string> read;
  for (const std::string& name : reads)
    if (auto it = files.find(name); it != files.end() && !it->second.empty()) read.push_back(name);
  if (!read.empty() && r.below(5) != 0) names = read;
  const std::string name = r.pick(names);
  std::string& bytes = files[name];
  const dump::FileRecords f = dump::file_records(name, bytes);
  const size_t length = f.record_length > 0 ? static_cast<size_t>(f.record_length) : 64;
  const size_t records = bytes.size() / length;
  std::ostringstream what;
  what << name << " (" << bytes.size() << " bytes): ";
  const auto put = [&](size_t at, const std::string& value) {
    what << "at byte " << at + 1 << " (record " << at / length + 1 << ") put " << hex_of(value);
    bytes.replace(at, std::min(value.size(), bytes.size() - at), value.substr(0, bytes.size() - at));
  };
  switch (kind) {
    case Damage::kTruncate: {
      size_t cut = r.below(4) == 0 ? r.below(bytes.size())
                                   : std::min(bytes.size() - 1, r.below(records + 1) * length + 1 + r.below(length - 1));
      what << "cut to " << cut << " bytes";
      bytes.resize(cut);
      return what.str();
    }
    case Damage::kBytes: {
      const size_t record = r.below(std::max<size_t>(records, 1));
      const size_t n = 1 + r.below(8);
      for (size_t k = 0; k < n; ++k) {
        const size_t at = std::min(bytes.size() - 1, record * length + r.below(length));
        if (k > 0) what << ", ";
        put(at, std::string(1, static_cast<char>(r.below(256))));
      }
      return what.str();
    }
    case Damage::kReal: {
      const std::vector<Spot> s = spots(name, bytes, {FieldType::kSingle, FieldType::kDouble});
      if (s.empty()) return "";
      const Spot& at = r.pick(s);
      what << at.field << " of record " << at.record << ": ";
      static const std::vector<double> values = {std::numeric_limits<double>::quiet_NaN(),
                                                 -std::numeric_limits<double>::quiet_NaN(),
                                                 std::numeric_limits<double>::infinity(),
                                                 -std::numeric_limits<double>::infinity(),
                                                 3.4e38, -3.4e38, 1e300, -1e300, 9.3e18, 2147483648.0, 1e-45};
      const double v = r.pick(values);
      if (at.type == FieldType::kSingle) {
        const float fv = std::isfinite(v) && std::fabs(v) > 3.4e38 ? std::copysign(3.4e38f, static_cast<float>(v > 0 ? 1 : -1))
                                                                    : static_cast<float>(v);
        put(at.offset, raw(fv));
      } else {
        put(at.offset, raw(v));
      }
      return what.str();
    }
    case Damage::kCount: {
      std::vector<Spot> s = spots(name, bytes, {FieldType::kInt16, FieldType::kLong});
      if (s.empty()) return "";
      // Half the time a count of the file's first record, which the readers
      // trust for the rest of the file.
      std::vector<Spot> first;
      std::copy_if(s.begin(), s.end(), std::back_inserter(first), [](const Spot& x) { return x.record == 1; });
      if (!first.empty() && r.below(2) == 0) s = first;
      const Spot& at = r.pick(s);
      what << at.field << " of record " << at.record << ": ";
      const std::vector<int64_t> values = {-1, 0, 34, 35, 32767, -32768, 65535, static_cast<int64_t>(records) + 1,
                                           static_cast<int64_t>(records) * 2 + 7, 2147483647, -2147483647 - 1};
      const int64_t v = r.pick(values);
      put(at.offset, at.type == FieldType::kInt16 ? raw(static_cast<int16_t>(v)) : raw(static_cast<int32_t>(v)));
      return what.str();
    }
    case Damage::kCode: {
      const std::vector<Spot> s = spots(name, bytes, {FieldType::kText});
      if (s.empty()) return "";
      const Spot& at = r.pick(s);
      what << at.field << " of record " << at.record << ": ";
      static const std::vector<std::string> values = {"\xC4\xFF\x80\xB3", "..\\..\\", "A/B", "C:\\X",
                                                      std::string(4, '\0'), "*?", "\x1A\x0D\x0A", "\xFF"};
      std::string v = r.pick(values);
      v.resize(std::min<size_t>(v.size(), static_cast<size_t>(at.width)));
      put(at.offset, v);
      return what.str();
    }
    case Damage::kPartial: {
      const size_t n = 1 + r.below(length - 1);
      what << "added " << n << " bytes of '" << (n % 2 ? "x" : "\\0") << "'";
      bytes.append(n, n % 2 ? 'x' : '\0');
      return what.str();
    }
    default:
      return "";
  }
}

// One to four amounts, rates or factors of the files a program reads, at
// random places among the good ones, half of them in the transactions:
// values that are no number, infinite, out of all measure or denormal.
// The records (1-based) of the transactions whose header's type is one of
// types: the header and the records up to the next header.
std::set<int> records_of_types(const std::string& body, std::string_view types) {
  constexpr size_t kRecord = 128;
  std::set<int> out;
  bool in = false;
  for (size_t at = kRecord; at + kRecord <= body.size(); at += kRecord) {
    if (body[at] == 'H') in = types.find(body[at + 15]) != std::string_view::npos;
    if (in) out.insert(static_cast<int>(at / kRecord + 1));
  }
  return out;
}

// focus: where not empty, half the transaction file's damage lies in these
// records (1-based: those of the transactions the program prints).
std::string damage_amounts(std::map<std::string, std::string>& files, const std::vector<std::string>& reads,
                           const std::set<int>& focus, Random& r) {
  std::vector<std::string> names;
  for (const std::string& name : reads)
    if (auto it = files.find(name);
        it != files.end() && !spots(name, it->second, {FieldType::kSingle, FieldType::kDouble}).empty())
      names.push_back(name);
  if (names.empty()) return "";
  static const std::vector<double> values = {std::numeric_limits<double>::quiet_NaN(),
                                             -std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             3.4e38, -3.4e38, 1e300, -1e300, 1e-300, 4.9e-324, -4.9e-324};
  std::ostringstream what;
  const size_t n = 1 + r.below(4);
  for (size_t k = 0; k < n; ++k) {
    const std::string name =
        r.below(2) == 0 && std::count(names.begin(), names.end(), "PSBDY.RND") ? "PSBDY.RND" : r.pick(names);
    std::string& bytes = files[name];
    std::vector<Spot> places = spots(name, bytes, {FieldType::kSingle, FieldType::kDouble});
    if (name == "PSBDY.RND" && !focus.empty() && r.below(2) == 0)
      std::erase_if(places, [&](const Spot& x) { return !focus.contains(x.record); });
    if (places.empty()) continue;
    const Spot at = r.pick(places);
    const double v = r.pick(values);
    std::string value;
    if (at.type == FieldType::kDouble) {
      value = raw(v);
    } else if (!std::isfinite(v)) {
      value = raw(static_cast<float>(v));
    } else if (std::fabs(v) > 1) {
      value = raw(std::copysign(3.4e38f, static_cast<float>(v)));
    } else {  // a denormal of its own precision
      value = raw(std::copysign(std::numeric_limits<float>::denorm_min() * static_cast<float>(1 + r.below(1000)),
                                static_cast<float>(v)));
    }
    if (k > 0) what << "; ";
    what << name << " " << at.field << " of record " << at.record << " put " << hex_of(value);
    bytes.replace(at.offset, value.size(), value);
  }
  return what.str();
}

// A date or time of a record of the files a program reads that is none (a
// month 13, a day 0 or 31 of a short month, blanks, letters, NUL and line
// ends, a cut one), or half the time a code of control bytes (bell,
// backspace, tab, form feed, Esc, DEL), put over the field's whole width.
std::string damage_values(std::map<std::string, std::string>& files, const std::vector<std::string>& reads,
                          Random& r) {
  const bool dates = r.below(2) == 0;
  std::vector<std::pair<std::string, Spot>> places;
  for (const std::string& name : reads) {
    const auto it = files.find(name);
    if (it == files.end()) continue;
    for (const Spot& s : spots(name, it->second, {FieldType::kText})) {
      const bool timed = s.width >= 6 && (s.field.find("DATE") != std::string::npos ||
                                          s.field.find("TIME") != std::string::npos);
      if (timed == dates) places.push_back({name, s});
    }
  }
  if (places.empty()) return "";
  const auto& [name, at] = r.pick(places);
  static const std::vector<std::string> no_dates = {
      "991399", "000000", "999999", "960230", "960931", "961200", "  /  /", "ABCDEF", "9612",   std::string(6, '\0'),
      "-1",     "96-12-", "\xFF\xFF\xFF\xFF\xFF\xFF", "", "1\r\n996", "25:61:99", "99:99:99", "-1:00:00", "  :  :",
      "A:B:C",  "23:59:60", "24:00:00"};
  static const std::vector<std::string> controls = {"\x07\x07\x07", "\x08\x08\x08\x08", "\tA\tB", "\x0C",
                                                    "\x1B[2J",      "\x7F\x7F",         "A\x1B" "B\x07"};
  std::string value = r.pick(dates ? no_dates : controls);
  value.resize(static_cast<size_t>(at.width), dates ? ' ' : value.empty() ? ' ' : value.back());
  std::string& bytes = files[name];
  bytes.replace(at.offset, value.size(), value);
  return name + " " + at.field + " of record " + std::to_string(at.record) + " put " + hex_of(value);
}

// The files beside the data damaged, or a data file's kind: the lock map
// cut, grown, of garbage or a folder; the event log cut inside a line, of
// garbage, long (its record numbers past 32767) or a folder, with an amount
// of the day's sales no number, so that a posting run has a reason to log;
// a data file the program reads a folder, or not there. Names put in
// folders are made as folders in place of files.
std::string damage_files(std::map<std::string, std::string>& files, std::set<std::string>& folders,
                         const std::vector<std::string>& reads, Random& r) {
  constexpr size_t kMapBytes = 64 + 4096 * 4;
  std::ostringstream what;
  switch (r.below(4)) {
    case 0: {
      std::string map = "ORVLOCK2" + std::string(kMapBytes - 8, '\0');
      switch (r.below(5)) {
        case 0: map.resize(r.below(kMapBytes)); what << "lock map cut to " << map.size() << " bytes"; break;
        case 1:
          for (char& c : map) c = static_cast<char>(r.below(256));
          what << "lock map of garbage";
          break;
        case 2:
          std::fill(map.begin() + 64, map.end(), '\xFF');
          what << "lock map with every counter raised";
          break;
        case 3: map.append(1 + r.below(70000), 'x'); what << "lock map grown to " << map.size() << " bytes"; break;
        default:
          files.erase(".ORVLOCKS");  // the demo store's own
          folders.insert(".ORVLOCKS");
          return "lock map a folder";
      }
      files[".ORVLOCKS"] = map;
      return what.str();
    }
    case 1: {
      std::string log;
      for (int line = 1; line <= 3; ++line) {
        std::string text = "12.06.96 9:0" + std::to_string(line) + " AM Setting corrected before";
        text.resize(80, ' ');
        log += text;
      }
      switch (r.below(5)) {
        case 0: log.resize(1 + r.below(log.size() - 1)); what << "event log cut to " << log.size() << " bytes"; break;
        case 1:
          for (size_t k = 0, n = 1 + r.below(12); k < n; ++k) log[r.below(log.size())] = static_cast<char>(r.below(256));
          what << "event log with bytes of garbage";
          break;
        case 2: {
          static const size_t kLines[] = {32766, 32767, 32768, 65535, 65536};
          const size_t lines = kLines[r.below(5)];
          log.resize(lines * 80 + r.below(2) * (1 + r.below(79)), ' ');
          what << "event log of " << log.size() << " bytes";
          break;
        }
        case 3: log.append(1 + r.below(79), '\x1A'); what << "event log with ^Z bytes after its lines"; break;
        default: folders.insert("PSERRORS.RND"); what << "event log a folder";
      }
      if (!folders.contains("PSERRORS.RND")) files["PSERRORS.RND"] = log;
      const std::string amount = damage_amounts(files, {"PSBDY.RND"}, {}, r);
      return what.str() + "; " + amount;
    }
    default: {
      std::vector<std::string> names;
      for (const std::string& name : reads)
        if (files.contains(name)) names.push_back(name);
      if (names.empty())
        for (const auto& [name, bytes] : files) names.push_back(name);
      const std::string name = r.pick(names);
      files.erase(name);
      if (r.below(2) == 0) {
        folders.insert(name);
        return name + " a folder";
      }
      return name + " not there";
    }
  }
}

// Puts key into the script at a random place between two whole keys, never
// inside a {NAME}; returns where.
size_t insert_between_keys(std::string& script, const std::string& key, Random& r) {
  size_t at = r.below(script.size() + 1);
  while (at > 0 && at < script.size() && script.rfind('{', at - 1) != std::string::npos &&
         script.find('}', script.rfind('{', at - 1)) >= at)
    --at;
  script.insert(at, key);
  return at;
}

// Keys a field does not take, put into the key script at random places:
// function and movement keys, control bytes, bytes above 127, a run far
// longer than any field. Returns what was put where.
std::string damaged_keys(std::string& script, Random& r) {
  static const std::vector<std::string> named = {"{F1}",  "{F2}",  "{F3}",   "{F4}",   "{F5}",   "{F6}",  "{F7}",
                                                 "{F8}",  "{F9}",  "{F10}",  "{F11}",  "{F12}",  "{ESC}", "{ENTER}",
                                                 "{TAB}", "{BKSP}", "{UP}",  "{DOWN}", "{LEFT}", "{RIGHT}", "{PGUP}",
                                                 "{PGDN}", "{HOME}", "{END}", "{INS}",  "{DEL}",  "{SPACE}"};
  std::string what = "keys";
  const size_t n = 1 + r.below(12);
  for (size_t k = 0; k < n; ++k) {
    std::string key;
    switch (r.below(5)) {
      case 0: key = std::string(20 + r.below(70), static_cast<char>('0' + r.below(43))); break;
      case 1: key = std::string(1, static_cast<char>(1 + r.below(31))); break;
      case 2: key = std::string(1, static_cast<char>(128 + r.below(128))); break;
      case 3: key = std::string(1, static_cast<char>(' ' + r.below(95))); break;
      default: key = r.pick(named);
    }
    if (key == "{") key = "{{";
    if (key[0] != '{') std::replace(key.begin(), key.end(), '{', '(');
    const size_t at = insert_between_keys(script, key, r);
    what += " " + hex_of(key) + " at " + std::to_string(at);
  }
  return what;
}

// Dates and numbers at and past their limits typed where the script types
// a field, each ended as a field is left: the dates of no calendar and those
// at the ends of the stores' century, counts and amounts past what 2 and 4
// bytes and a real hold, signs and points alone.
std::string limit_keys(std::string& script, Random& r) {
  static const std::vector<std::string> values = {
      "000000", "999999", "991231", "110101", "100101", "311299", "290200", "290296", "320196", "001396",
      "123199", "12/31/99", "0", "-0", "-1", ".", "-", "-.01", "99999999", "-99999999", "9999999.99",
      "1E38", "1D308", "2147483648", "32768", "-32769", "65536", "0.005", "1.", "00000000000000000001"};
  static const std::vector<std::string> ends = {"{ENTER}", "{TAB}", "{ENTER}{ENTER}", "{TAB}{TAB}", ""};
  std::string what = "typed";
  const size_t n = 1 + r.below(6);
  for (size_t k = 0; k < n; ++k) {
    const std::string key = r.pick(values) + r.pick(ends);
    const size_t at = insert_between_keys(script, key, r);
    what += " " + key + " at " + std::to_string(at);
  }
  return what;
}

// The program's resource behind a one-page load image, damaged.
std::string damaged_resource(const Program& p, Random& r, std::string& what) {
  const std::string resource =
      resource::build_text_resource(test::resource_source(p.code), p.frame.sections, p.code);
  std::string d = resource;
  const size_t line = 81;
  const size_t lines = d.size() / line;
  switch (r.below(6)) {
    case 4: {
      const size_t n = 1 + r.below(6);
      what = "resource bytes anywhere";
      for (size_t k = 0; k < n; ++k) {
        const size_t at = r.below(d.size());
        const char c = r.below(2) == 0 ? static_cast<char>('0' + r.below(10)) : static_cast<char>(r.below(256));
        what += " " + std::to_string(at + 1) + "=" + hex_of(std::string(1, c));
        d[at] = c;
      }
      break;
    }
    case 5: {
      // A line repeated: a section longer than its count says.
      const size_t from = r.below(lines);
      d.insert(from * line, d.substr(from * line, line));
      what = "resource line " + std::to_string(from + 1) + " doubled";
      break;
    }
    case 0: {
      const size_t end = d.rfind("ENDOFILE");
      const size_t at = end == std::string::npos ? d.size() : end - end % line;
      d.resize(at);
      what = "resource without its ENDOFILE line (cut to " + std::to_string(at) + " bytes)";
      break;
    }
    case 1: {
      const size_t at = r.below(d.size());
      d.resize(at);
      what = "resource cut to " + std::to_string(at) + " bytes";
      break;
    }
    case 2: {
      const size_t from = r.below(lines);
      const size_t n = 1 + r.below(std::min<size_t>(lines - from, 12));
      d.erase(from * line, n * line);
      what = "resource without lines " + std::to_string(from + 1) + "-" + std::to_string(from + n);
      break;
    }
    default: {
      const size_t n = 1 + r.below(6);
      what = "resource bytes";
      for (size_t k = 0; k < n; ++k) {
        const size_t at = r.below(lines) * line + 76 + r.below(5);
        if (at >= d.size()) continue;
        const char c = static_cast<char>(r.below(256));
        what += " " + std::to_string(at + 1) + "=" + hex_of(std::string(1, c));
        d[at] = c;
      }
    }
  }
  return test::dos_image() + d;
}

// The program's resource behind a one-page load image with lines too long:
// bytes put inside one line (every later line starts late), the text of
// some lines run on to their last column over the columns that close them,
// or every line end taken out.
std::string long_lines_resource(const Program& p, Random& r, std::string& what) {
  std::string d = resource::build_text_resource(test::resource_source(p.code), p.frame.sections, p.code);
  constexpr size_t kLine = 81;
  const size_t lines = d.size() / kLine;
  switch (r.below(3)) {
    case 0: {
      const size_t line = r.below(lines), n = 1 + r.below(100);
      const size_t at = line * kLine + 1 + r.below(kLine - 1);
      d.insert(at, std::string(n, static_cast<char>('A' + r.below(26))));
      what = "resource line " + std::to_string(line + 1) + " longer by " + std::to_string(n) + " bytes at byte " +
             std::to_string(at + 1);
      break;
    }
    case 1: {
      const size_t n = 1 + r.below(8);
      what = "resource lines run on to their last column:";
      for (size_t k = 0; k < n; ++k) {
        const size_t line = r.below(lines);
        for (size_t c = line * kLine; c < (line + 1) * kLine; ++c)
          if (d[c] == ' ' || c >= line * kLine + 76) d[c] = static_cast<char>('0' + c % 10);
        what += " " + std::to_string(line + 1);
      }
      break;
    }
    default:
      std::erase_if(d, [](char c) { return c == '\r' || c == '\n'; });
      what = "resource without line ends (" + std::to_string(d.size()) + " bytes)";
  }
  return test::dos_image() + d;
}

// Values outside what a caller hands on, put into the block's fields: the
// image made of them is whole, so only the program can refuse them.
std::string damage_block_values(SharedBlock& b, Random& r) {
  static const std::vector<int16_t> counts = {-1, 0, 34, 35, 99, 32767, -32768};
  static const std::vector<std::string> texts = {"", "ZZ9999", "\xFF\xFF", "..\\..\\", "999999", "A:\\",
                                                 std::string(300, 'X')};
  struct Integer {
    const char* name;
    int16_t SharedBlock::*field;
  };
  static const std::vector<Integer> integers = {
      {"DIVISION_COUNT", &SharedBlock::DIVISION_COUNT},     {"CURRENT_PERIOD", &SharedBlock::CURRENT_PERIOD},
      {"FORM_OFFSET", &SharedBlock::FORM_OFFSET},           {"PAGE_LENGTH", &SharedBlock::PAGE_LENGTH},
      {"PRINTER_TYPE", &SharedBlock::PRINTER_TYPE},         {"FILE_WAIT_SECONDS", &SharedBlock::FILE_WAIT_SECONDS},
      {"CUSTOMER_RECORD", &SharedBlock::CUSTOMER_RECORD},   {"CASH_CUSTOMER_RECORD", &SharedBlock::CASH_CUSTOMER_RECORD},
      {"GL_ACCOUNT_SPLIT", &SharedBlock::GL_ACCOUNT_SPLIT}, {"MULTISTORE_MODE", &SharedBlock::MULTISTORE_MODE},
      {"POLE_PORT_NO", &SharedBlock::POLE_PORT_NO},         {"COLOUR_NORMAL", &SharedBlock::COLOUR_NORMAL},
      {"WIDE_CONDENSED", &SharedBlock::WIDE_CONDENSED},     {"SCREEN_REPORT", &SharedBlock::SCREEN_REPORT},
      {"TENDER_COUNT", &SharedBlock::TENDER_COUNT},         {"FORM_MODE", &SharedBlock::FORM_MODE}};
  struct Text {
    const char* name;
    std::string SharedBlock::*field;
  };
  static const std::vector<Text> strings = {
      {"ACCOUNTING_DATE", &SharedBlock::ACCOUNTING_DATE},   {"USER_LEVEL", &SharedBlock::USER_LEVEL},
      {"DIVISION_CODE", &SharedBlock::DIVISION_CODE},       {"DATA_DIRECTORY", &SharedBlock::DATA_DIRECTORY},
      {"DATA_DRIVE", &SharedBlock::DATA_DRIVE},             {"FISCAL_THIS_YEAR", &SharedBlock::FISCAL_THIS_YEAR},
      {"FORM_PRINTERS", &SharedBlock::FORM_PRINTERS},       {"PRINTER_PORT", &SharedBlock::PRINTER_PORT},
      {"PROFIT_CENTER_CODE", &SharedBlock::PROFIT_CENTER_CODE}, {"RUN_MODE", &SharedBlock::RUN_MODE},
      {"BANK_ACCOUNTS", &SharedBlock::BANK_ACCOUNTS},       {"CALLER_NAME", &SharedBlock::CALLER_NAME}};
  switch (r.below(4)) {
    case 0: {
      const Integer& f = r.pick(integers);
      b.*f.field = r.pick(counts);
      return std::string("block field ") + f.name + " = " + std::to_string(b.*f.field);
    }
    case 1: {
      const Text& f = r.pick(strings);
      b.*f.field = r.pick(texts);
      return std::string("block field ") + f.name + " = hex " + hex_of(b.*f.field);
    }
    case 2: {
      static const std::vector<int32_t> v = {-1, 0, 1, 2, 99999, 2147483647, -2147483647 - 1};
      b.TRANSACTION_RECORD = r.pick(v);
      return "block field TRANSACTION_RECORD = " + std::to_string(b.TRANSACTION_RECORD);
    }
    default: {
      const size_t element = 1 + r.below(3);
      b.DIVISION_TABLE[element] = r.pick(texts);
      return "block field DIVISION_TABLE(" + std::to_string(element) + ") = hex " + hex_of(b.DIVISION_TABLE[element]);
    }
  }
}

std::map<std::string, std::string> read_data(const dos::TempFolder& folder) {
  std::map<std::string, std::string> out;
  const fs::path data = fs::path(folder.path()) / "DATA";
  if (!fs::exists(data)) return out;
  for (const auto& e : fs::directory_iterator(data))
    if (e.is_regular_file()) out[e.path().filename().string()] = folder.read("DATA/" + e.path().filename().string());
  return out;
}

struct Run {
  std::string ending;
  size_t printed = 0;  // bytes sent to the devices
  std::string printout;  // those bytes, device after device
  std::string stop_message;  // a report's stop at an invoice, as shown
  int waits_answered = 0;     // "Do you wish to wait?" answered
  bool gave_up = false;       // ... with N
  bool failed = false;  // ended by the frame's failure report
  bool fault = false;
  std::map<std::string, std::string> after;
  std::vector<std::string> created;  // files it made: in DATA, and C:\ ones
  std::string screen_report;         // SCREEN.REP as the run left it
};

// The names in a folder, but the platform's own (".ORVLOCKS").
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string()[0] != '.') out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// One run of the program over files in a fresh machine.
// A failing printer: every printer port fails so, and the question it
// raises is answered with wait_answer.
struct PrinterFailure {
  enum class What { kNone, kOpens, kWrites, kCloses } what = What::kNone;
  int error_number = 0;
  int times = 0;
  int after = 0;  // writes: the writes that go through first
  std::string wait_answer;
};

// A full disk: while it stands, every write past limit bytes of a file
// fails (the host's file-size limit, which the file table answers with the
// full disk's error); a limit below 0 is none.
class FullDisk {
 public:
  explicit FullDisk(int64_t limit) : set_(limit >= 0) {
    if (!set_) return;
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit now = before_;
    now.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FullDisk() {
    if (set_) setrlimit(RLIMIT_FSIZE, &before_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  bool set_;
  rlimit before_{};
};

Run run_program(const Program& p, const std::map<std::string, std::string>& files, const std::string& exe,
                SharedBlock block, const std::string& keys, const PrinterFailure& printer = {},
                const std::set<std::string>& folders = {}, int64_t disk_limit = -1) {
  test::TestMachine tm;
  tm.keys.set_poll_limit(200000);
  for (const char* name : {"ORVANTIS", "MENU0702", "MOTZ0702", "VOSK0702", "LURF0702", "WINQ0702", "KELD0702",
                           "FARN0702", "TOVY0702", "GRAX0702", "HULV0702", "JEBA0702", "QUAM0702", "RYDO0702",
                           "FENX0702", "GIRT0702", "DUML0702", "HABZ0702", "JOLQ0702", "KIVE0702"})
    tm.folder.write(std::string(name) + ".EXE", "stand-in");
  tm.folder.write(p.frame.plain_name ? p.code + ".EXE" : p.code + "0702.EXE", exe);
  for (const auto& [name, bytes] : files) tm.folder.write("DATA/" + name, bytes);
  for (const std::string& name : folders) fs::create_directories(fs::path(tm.folder.path()) / "DATA" / name);
  const std::vector<std::string> top_before = names_in(tm.folder.path());
  // DOS commands (KELD's REN and COPY) run over the folder as at a station;
  // no outside program is named, so none runs.
  dos::HostCommandInterpreter host{tm.files, nullptr, dos::Config()};
  tm.shell.on_run([&](std::string_view line) { host.run(line); });
  TailKeyboard tail(tm.keys, tm.screen);
  tail.wait_answer = printer.wait_answer;
  for (const char* port : {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"}) {
    switch (printer.what) {
      case PrinterFailure::What::kOpens: tm.devices.fail_opens(port, printer.error_number, printer.times); break;
      case PrinterFailure::What::kWrites:
        tm.devices.fail_writes(port, printer.error_number, printer.times, printer.after);
        break;
      case PrinterFailure::What::kCloses: tm.devices.fail_closes(port, printer.error_number, printer.times); break;
      case PrinterFailure::What::kNone: break;
    }
  }
  dos::FakeClock clock(dos::Date{1996, 12, 6}, 10 * 3600.0);
  dos::Machine machine{tm.files, tm.screen, tail, clock, tm.devices, tm.shell, tm.control};
  tm.keys.type(keys);
  Run out;
  try {
    const FullDisk full(disk_limit);
    const dos::Ending e = dos::run_in_process([&] { p.run(machine, block); });
    switch (e.kind) {
      case dos::Ending::Kind::kHandOver:
        out.ending = "hand-over to " + e.hand_over.target;
        break;
      case dos::Ending::Kind::kFailed:
        out.failed = true;
        out.ending = "failure report: " + e.failure + " (error " + std::to_string(e.error_number) + " at " +
                     std::to_string(e.statement) + ")";
        break;
      case dos::Ending::Kind::kReturned:
        // The top program ends so when the sign-on is given up; any other
        // program ends by a hand-over.
        out.ending = "returned without a hand-over";
        out.fault = !p.frame.plain_name;
        break;
    }
  } catch (const dos::ScriptExhausted& e) {
    out.ending = std::string("never ends: ") + e.what() + "\n" + tm.screen_text();
    out.fault = true;
  } catch (const std::exception& e) {
    out.ending = std::string("exception escaped: ") + typeid(e).name() + ": " + e.what() + "\n" + tm.screen_text();
    out.fault = true;
  } catch (...) {
    out.ending = "unknown exception escaped";
    out.fault = true;
  }
  // What the user last read: the message rows, as the program left them.
  for (int row = 23; row <= 25; ++row) {
    std::string text = dos::screen_row_text(tm.screen, row);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) out.ending += " [row " + std::to_string(row) + ": " + text + "]";
  }
  if (std::getenv("ORV_FUZZ_SCREEN") != nullptr) {
    out.ending += "\n" + tm.screen_text();
    for (const auto& open : tm.devices.opens()) out.ending += "opened " + open.name + "\n";
    for (const auto& e : fs::directory_iterator(tm.folder.path())) out.ending += e.path().filename().string() + " ";
  }
  out.stop_message = tail.stop_message;
  out.waits_answered = tail.waits_answered;
  out.gave_up = tail.gave_up;
  try {
    tm.files.close_all();
  } catch (const dos::Error&) {
    // A printer that still fails keeps what it holds, as at a station.
  }
  std::set<std::string> devices;
  for (const auto& open : tm.devices.opens()) devices.insert(open.name);
  for (const std::string& name : devices) out.printout += tm.devices.bytes(name);
  for (const auto& open : tm.devices.opens()) out.printed += tm.devices.bytes(open.name).size();
  if (std::getenv("ORV_FUZZ_SCREEN") != nullptr) out.ending += "\nprinted:\n" + out.printout;
  out.after = read_data(tm.folder);
  if (tm.folder.exists("SCREEN.REP")) out.screen_report = tm.folder.read("SCREEN.REP");
  for (const auto& [name, bytes] : out.after)
    if (name[0] != '.' && files.count(name) == 0) out.created.push_back(name);
  for (const std::string& name : names_in(tm.folder.path()))
    if (!std::binary_search(top_before.begin(), top_before.end(), name)) out.created.push_back("C:\\" + name);
  return out;
}

// The store as a posting run earlier in the day leaves it: the day's sales
// before a header the case chooses posted by a batch run, their ledger
// entries, balances, open items, sales, history and commissions written,
// the later sales still to post. Then one of the files that run wrote,
// damaged at a count, a real, a code or a date of one of its records, as
// the other kinds damage the files the programs read.
// undamaged: that store before the damage; later_sale: the header record
// of the first sale left to post.
std::string damage_ledgers(const Program& jeba, std::map<std::string, std::string>& files,
                           std::map<std::string, std::string>& undamaged, Random& r, int32_t& later_sale) {
  constexpr size_t kRecord = 128, kPosted = 65;  // HDR_POSTED, byte 66
  std::string& body = files["PSBDY.RND"];
  std::vector<size_t> unposted;
  for (size_t at = kRecord; at + kRecord <= body.size(); at += kRecord)
    if (body[at] == 'H' && body[at + kPosted] == 'N') unposted.push_back(at);
  if (unposted.size() < 2) return "";
  const size_t later = 1 + r.below(unposted.size() - 1);
  later_sale = static_cast<int32_t>(unposted[later] / kRecord + 1);
  for (size_t k = later; k < unposted.size(); ++k) body[unposted[k] + kPosted] = 'Y';
  const Run earlier = run_program(jeba, files, program_file(jeba.exe), signed_on_block(), "Y");
  std::ostringstream what;
  what << "the first " << later << " of " << unposted.size() << " sales posted before (" << earlier.ending.substr(0, 40)
       << "); ";
  const std::map<std::string, std::string> before = files;
  files = earlier.after;
  for (size_t k = later; k < unposted.size(); ++k) files["PSBDY.RND"][unposted[k] + kPosted] = 'N';
  undamaged = files;
  std::vector<std::string> written;
  for (const auto& [name, bytes] : files) {
    const auto was = before.find(name);
    const bool ledger = name[0] != '.' && name != "PSBDY.RND" && name != "PSERRORS.RND" &&
                        !name.starts_with("POSTJRNL") && dump::known_file(name);
    if (ledger && (was == before.end() || was->second != bytes) && !bytes.empty())
      written.push_back(name);
  }
  if (written.empty()) return what.str() + "no ledger written";
  static const Damage kKinds[] = {Damage::kCount, Damage::kReal, Damage::kCode, Damage::kValues};
  for (int tries = 0; tries < 20; ++tries) {
    const std::string name = r.pick(written);
    const Damage kind = kKinds[r.below(4)];
    std::map<std::string, std::string> one = {{name, files[name]}};
    const std::string done =
        kind == Damage::kValues ? damage_values(one, {name}, r) : damage_store(one, {name}, kind, r);
    if (done.empty()) continue;
    files[name] = one[name];
    return what.str() + damage_name(kind) + " " + done;
  }
  return what.str() + "no field found to damage";
}

// A hand-over file as the program before writes it, damaged, read as the
// program start reads it: refused with a dos::Error or taken whole.
CaseResult hand_over_case(const Program& p, const SharedBlock& block, Random& r) {
  CaseResult out;
  out.program = p.code;
  std::string text;
  if (r.below(2) == 0) {
    std::vector<std::string> corpus;
    for (const auto& e : fs::directory_iterator(std::string(ORV_SOURCE_DIR) + "/tests/replay/hand_over"))
      corpus.push_back(e.path().string());
    std::sort(corpus.begin(), corpus.end());
    text = test::read_host_file(r.pick(corpus));
  } else {
    dos::HandOverFile f;
    f.hand_over = {dos::HandOver::Kind::kChain, p.code + "0702", to_bytes(block, p.frame.form)};
    f.drives_state = "C\n\\DATA";
    text = f.format();
  }
  std::string what = "hand-over file of " + std::to_string(text.size()) + " bytes:";
  const size_t n = 1 + r.below(4);
  for (size_t k = 0; k < n && !text.empty(); ++k) {
    const size_t at = r.below(text.size());
    switch (r.below(4)) {
      case 0:
        what += " cut at " + std::to_string(at);
        text.resize(at);
        break;
      case 1: {
        static const std::vector<std::string> numbers = {"-1", "0", "99999999999999999999", "65536", "-2147483649", "x"};
        const std::string v = r.pick(numbers);
        what += " " + v + " at " + std::to_string(at);
        text.insert(at, v);
        break;
      }
      case 2:
        what += " line end removed at " + std::to_string(at);
        if (const size_t nl = text.find('\n', at); nl != std::string::npos) text.erase(nl, 1);
        break;
      default: {
        const char c = static_cast<char>(r.below(256));
        what += " " + std::to_string(at) + "=" + hex_of(std::string(1, c));
        text[at] = c;
      }
    }
  }
  out.what = std::string(damage_name(Damage::kHandOver)) + ": " + what;
  try {
    const dos::HandOverFile f = dos::HandOverFile::parse(text);
    out.ending = "taken";
    try {
      from_bytes(f.hand_over.block, p.frame.form);
      out.ending += ", with its block";
    } catch (const BadHandOver& e) {
      out.ending += std::string(", its block refused: ") + e.what();
    }
  } catch (const dos::Error& e) {
    out.ending = std::string("refused: ") + e.what();
  } catch (const std::exception& e) {
    out.fault = true;
    out.ending = std::string("exception escaped: ") + typeid(e).name() + ": " + e.what();
  }
  return out;
}

// The words of three letters or more in the last printed line that has
// any: where a report ends, its figures aside.
std::string last_words(const std::string& printout) {
  std::string words, last;
  const auto end_line = [&] {
    if (!words.empty()) last = words;
    words.clear();
  };
  std::string word;
  for (const char c : printout + "\n") {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    if (word.size() >= 3) words += (words.empty() ? "" : " ") + word;
    word.clear();
    if (c == '\n' || c == '\f') end_line();
  }
  return last;
}

bool has_words(const std::string& printout) { return !last_words(printout).empty(); }

// The invoice numbers of the transaction file's headers, as the report
// names them (trimmed; "(blank)" for none).
std::set<std::string> invoices_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> out = {"(blank)"};
  const auto it = files.find("PSBDY.RND");
  if (it == files.end()) return out;
  constexpr size_t kRecord = 128;
  for (size_t at = kRecord; at + kRecord <= it->second.size(); at += kRecord) {
    if (it->second[at] != 'H') continue;
    std::string number = it->second.substr(at + 23, 6);
    number.erase(0, number.find_first_not_of(' '));
    number.erase(number.find_last_not_of(' ') + 1);
    out.insert(number.empty() ? "(blank)" : number);
  }
  return out;
}

// A report goes out whole or not at all. Where the run stopped at an invoice
// whose amounts are no number, the message names an invoice of the file and
// the printer has nothing of the report (at most the bytes that set it up);
// where a run over damaged figures printed, the report reached the end the
// undamaged run's reached. Marks out as a fault where it did not, and
// returns how the report came out.
std::string report_outcome(const std::map<std::string, std::string>& files, const Run& clean, const Run& damaged,
                           Damage kind, CaseResult& out) {
  static constexpr std::string_view kDamaged = " has an amount that is not a number";
  const std::string& shown = damaged.stop_message.empty() ? damaged.ending : damaged.stop_message;
  if (const size_t at = shown.find(kDamaged); at != std::string::npos) {
    const size_t from = shown.rfind("Invoice ", at);
    const std::string invoice = from == std::string::npos ? "" : shown.substr(from + 8, at - from - 8);
    if (!invoices_of(files).contains(invoice)) {
      out.fault = true;
      out.ending += "\nthe stop names invoice '" + invoice + "', which the transaction file does not hold";
    }
    if (has_words(damaged.printout)) {
      out.fault = true;
      out.ending += "\nhalf-printed: stopped at invoice " + invoice + " with \"" + last_words(damaged.printout) +
                    "\" on paper";
    }
    if (!damaged.stop_message.empty() && damaged.ending.find(kDamaged) == std::string::npos)
      out.ending += " [shown: " + damaged.stop_message.substr(damaged.stop_message.find_first_not_of(' ')) + "]";
    return "stopped at a damaged invoice";
  }
  if (damaged.failed) return "failure report";
  if (!has_words(clean.printout)) return "nothing to print";
  if (kind != Damage::kReal && kind != Damage::kAmounts) return "printed";
  if (!has_words(damaged.printout)) {
    out.fault = true;
    out.ending += "\nnothing printed and no invoice named";
    return "printed nothing";
  }
  if (last_words(damaged.printout) != last_words(clean.printout)) {
    out.fault = true;
    out.ending += "\nnot whole: ends \"" + last_words(damaged.printout) + "\", where the undamaged report ends \"" +
                  last_words(clean.printout) + "\"";
    return "printed, not whole";
  }
  return "printed whole";
}

// Over a printer that fails: an N to its question starts the top program;
// a printer that came back while the clerk waited printed every byte of
// the report once, as the undamaged run did. Marks out as a fault where
// not, and returns how the print came out.
std::string printer_outcome(const Run& clean, const Run& damaged, const PrinterFailure& printer, CaseResult& out) {
  if (damaged.gave_up) {
    if (damaged.ending.rfind("hand-over to ORVANTIS", 0) != 0) {
      out.fault = true;
      out.ending += "\nthe clerk gave up waiting, and the top program did not start";
    }
    return "given up";
  }
  if (damaged.failed) return "failure report";
  if (!has_words(clean.printout)) return "nothing to print";
  // Ended as the undamaged run did: not cancelled at the printer's
  // readiness prompt (which then starts the top program).
  const std::string handed = clean.ending.substr(0, clean.ending.find(' ', 16));
  if (printer.wait_answer != "Y" || clean.ending.rfind("hand-over", 0) != 0 || damaged.ending.rfind(handed, 0) != 0)
    return "printed";
  if (damaged.printout != clean.printout) {
    out.fault = true;
    out.ending += "\nthe printer came back, but the printout is not the undamaged one (" +
                  std::to_string(damaged.printout.size()) + " bytes, undamaged " + std::to_string(clean.printout.size()) +
                  ")";
    return "printed, not once";
  }
  return damaged.waits_answered > 0 ? "waited, printed every byte once" : "printed";
}

// The headers not posted of the transaction file before (every record
// within its count whose first byte is "H" and whose HDR_POSTED is not
// "Y") that the file after no longer holds, by their bytes up to the links
// a removal renumbers, each named. None where the count is refused.
std::vector<std::string> unposted_lost(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after) {
  constexpr size_t kRecord = 128, kPosted = 65, kKept = 68;  // HDR_POSTED, HDR_PSHDR_REC
  std::vector<std::string> lost;
  const auto was = before.find("PSBDY.RND");
  if (was == before.end() || was->second.size() < kRecord) return lost;
  const auto now = after.find("PSBDY.RND");
  if (now == after.end()) return {"PSBDY.RND gone"};
  int32_t count = 0;
  std::memcpy(&count, was->second.data(), sizeof count);
  const std::optional<int32_t> agreed = removal::agreed_count(static_cast<int64_t>(was->second.size()), count);
  if (!agreed) return lost;
  const auto headers = [](const std::string& body, size_t records, bool unposted_only) {
    std::multiset<std::string> out;
    for (size_t r = 1; r <= records && (r + 1) * kRecord <= body.size(); ++r)
      if (body[r * kRecord] == 'H' && (!unposted_only || body[r * kRecord + kPosted] != 'Y'))
        out.insert(body.substr(r * kRecord, kKept));
    return out;
  };
  std::multiset<std::string> kept = headers(now->second, now->second.size() / kRecord, false);
  for (const std::string& h : headers(was->second, static_cast<size_t>(*agreed), true)) {
    const auto it = kept.find(h);
    if (it != kept.end()) {
      kept.erase(it);
      continue;
    }
    const std::string date = h.substr(29, 6);
    const bool plain = std::all_of(date.begin(), date.end(), [](unsigned char c) { return c >= ' ' && c < 127; });
    lost.push_back("the sale not posted " + h.substr(23, 6) + " dated " + (plain ? date : "hex " + hex_of(date)) +
                   " is gone");
  }
  return lost;
}

// The checks of the soak checker's own reading that hold for any posting
// run: each invoice's ledger entries balanced, no journal left, and over
// ledger files as the store keeps them (no GL file damaged), the balances
// moved by what the entries add up to. A damaged chart of accounts may send
// an entry to a budget record of another key, as the rule of the first cell
// in use has it; a damaged balance may be too large to move by cents. Each
// check is held only where the store the run started from passed it.
std::vector<std::string> posting_faults(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
  bool ledger_whole = true;
  for (const auto& [name, bytes] : before)
    if (name.starts_with("GL") && (!demo_files().contains(name) || demo_files().at(name) != bytes)) ledger_whole = false;
  const auto results = [&before](const std::map<std::string, std::string>& files) {
    const auto file = [](const std::map<std::string, std::string>& in, const char* name) {
      const auto it = in.find(name);
      return it == in.end() ? std::string() : it->second;
    };
    soak::Store s;
    s.body = file(files, "PSBDY.RND");
    s.body_at_start = file(before, "PSBDY.RND");
    s.journal = file(files, "POSTJRNL.RND");
    s.balances = file(files, "GLBUDGET.RND");
    s.balances_at_start = file(before, "GLBUDGET.RND");
    for (const auto& [name, bytes] : files)
      if (name.starts_with("GLBKET") && name.ends_with(".RND")) s.entries[name] = bytes;
    std::map<std::string, soak::Result> out;
    for (soak::Result& r : soak::check_store(s, soak::Evidence{})) out[r.check] = std::move(r);
    return out;
  };
  const std::map<std::string, soak::Result> was = results(before), now = results(after);
  std::vector<std::string> faults;
  for (const char* check : {"POSTJRNL empty", "ledger entries once per invoice and balanced",
                            "GLBUDGET balances equal the entries and add up to 0.00"}) {
    const auto w = was.find(check), n = now.find(check);
    if (n == now.end() || n->second.passed || (w != was.end() && !w->second.passed)) continue;
    if (!ledger_whole && std::string_view(check).starts_with("GLBUDGET")) continue;
    faults.push_back(std::string(check) + ": " + (n->second.faults.empty() ? "" : n->second.faults.front()));
  }
  return faults;
}

}  // namespace

namespace {
char underway[1024];
}  // namespace

const char* case_underway() { return underway; }

SharedBlock signed_on_block() {
  SharedBlock b = installation_block(Installation{}, 3);
  b.USER_CODE = "MANAGER";
  b.USER_NAME = "Morgan Reyes";
  b.USER_LEVEL = "9";
  b.COMPANY_NAME = "LAKESIDE HARDWARE";
  b.CALLER_NAME = "MENU0702";
  b.GL_POST = "Y";
  b.CLOSE_ALL_FLAG = "Y";  // no clerk file kept open by a caller
  fill_fiscal_years(b, 96, 12);
  set_accounting_date(b, "961206");
  b.DIVISION_CODE = "01";
  b.PROFIT_CENTER_CODE = "AA";
  b.DIVISION_COUNT = 3;
  b.DIVISION_TABLE[1] = division_entry("01", "Lakeside Main Store", 7.0f, 6.0f, "AA");
  b.DIVISION_TABLE[2] = division_entry("01", "Lakeside Main Store", 7.0f, 0.0f, "BB");
  b.DIVISION_TABLE[3] = division_entry("02", "Lakeside Harbour Store", 7.0f, 5.0f, "  ");
  return b;
}

const char* damage_name(Damage d) {
  static const char* const names[] = {"truncate", "bytes", "real",  "count",    "code",
                                      "partial",  "resource", "block", "handover", "keys", "amounts", "printer",
                                      "files",    "limits", "values", "disk", "lines", "ledgers"};
  return names[static_cast<int>(d)];
}

const std::vector<std::string>& program_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Program& p : programs()) n.push_back(p.code);
    return n;
  }();
  return names;
}

void load_programs() {
  demo_files();
  for (const Program& p : programs()) program_file(p.exe);
}

CaseResult run_case(uint64_t n, const CaseOptions& options) {
  Random r(n);
  std::vector<const Program*> chosen;
  for (const Program& p : programs())
    if (options.program.empty() || options.program == p.code) chosen.push_back(&p);
  const Program* picked = r.pick(chosen);
  const Damage kind = options.damage >= 0 ? static_cast<Damage>(options.damage)
                                          : static_cast<Damage>(r.below(static_cast<size_t>(Damage::kAmounts)));
  // Only posting reads the ledgers it writes.
  if (kind == Damage::kLedgers)
    picked = &*std::find_if(programs().begin(), programs().end(), [](const Program& x) { return x.code == "JEBA"; });
  const Program& p = *picked;
  CaseResult out;
  out.program = p.code;
  out.keys = r.pick(p.scripts);
  SharedBlock block = signed_on_block();
  if (p.tune) p.tune(block, r);
  // The rest of the day posted over the ledgers of its earlier run: by a
  // batch run, or a third of the time its first sale alone, as the sales
  // program hands it on at a store that posts each sale as it is made. The
  // case's own draws are taken apart from the case number's, which the
  // next case's follow one draw later.
  std::map<std::string, std::string> ledgers, ledgers_undamaged;
  std::string ledgers_what;
  if (kind == Damage::kLedgers) {
    block = signed_on_block();
    out.keys = "Y";
    Random own(n * 1000003 + 0x61);
    ledgers = demo_files();
    int32_t later_sale = 0;
    ledgers_what = damage_ledgers(p, ledgers, ledgers_undamaged, own, later_sale);
    if (later_sale > 0 && Random(n * 1000003 + 0x65).below(3) == 0) {
      block.CALLER_NAME = "LURF0702";
      block.TRANSACTION_RECORD = later_sale;
      ledgers_what += "; sale of record " + std::to_string(later_sale) + " posted alone";
    }
  }
  // Over damaged figures or a failing printer GRAX runs its receipts detail
  // too (the caller that asks for it), a third of the time; over damaged
  // figures, a quarter of the time, the clerk X of one cashier (chosen
  // apart, so that the other choices stand).
  if ((kind == Damage::kAmounts || kind == Damage::kPrinter) && p.code == "GRAX" && r.below(3) == 0)
    block.CALLER_NAME = "PIXO0702";
  if (kind == Damage::kAmounts && p.code == "GRAX" && Random(n ^ 0x58).below(4) == 0)
    out.keys = "01{ENTER}COUNTER{ENTER}{ENTER}{TAB}120696{TAB}120696{ENTER}{ENTER}{ENTER}Y{SPACE}";
  // Over a disk that fills, KELD removes the posted invoices half the time
  // (the job that writes the transaction files anew), and a report or a
  // receipt goes to the screen-report file half the time (what a program
  // that only reads writes).
  if (kind == Damage::kDisk && p.code == "KELD" && Random(n ^ 0x5A).below(2) == 0) {
    block.CALLER_NAME = "SALK0702";
    out.keys = "{ENTER}Y";
  } else if (kind == Damage::kDisk && p.code == "KELD" && Random(n ^ 0x5E).below(2) == 0) {
    // Else half the time the tenders set up for the sales front end, a
    // card's merchant number typed and saved.
    block.CALLER_NAME = "WINQ0702";
    out.keys = "{TAB}4510{ENTER}{ENTER}{ENTER}{ENTER}{F10}Y";
  }
  const bool to_screen = kind == Damage::kDisk && p.reads_only && Random(n ^ 0x5D).below(2) == 0;
  if (to_screen) {  // each of the 16 forms on printer type 15 (the screen), port 1
    block.FORM_PRINTERS.clear();
    for (int form = 1; form <= 16; ++form) block.FORM_PRINTERS += std::string("\x0f\0\x01\0", 4);
  }
  // Over a failing printer, TOVY's receipt goes to the spooled printer a
  // third of the time (kept in SANYO.LX, then sent line by line to LPT2);
  // else, a quarter of the time, every form goes to a printer on COM1.
  // Over a damaged store, KELD removes the posted invoices a third of the
  // time (the job that writes the transaction files anew), the damage in
  // the transaction files.
  const bool store_kind = kind == Damage::kTruncate || kind == Damage::kBytes || kind == Damage::kReal ||
                          kind == Damage::kCount || kind == Damage::kCode || kind == Damage::kPartial ||
                          kind == Damage::kValues;
  const bool removal = p.code == "KELD" && store_kind && Random(n * 1000003 + 0x64).below(3) == 0;
  if (removal) {
    block.CALLER_NAME = "SALK0702";
    out.keys = "{ENTER}Y";
  }
  const std::vector<std::string> removal_reads = {"PSBDY.RND", "PSHDR.RND"};
  std::string printer_choice;
  if (kind == Damage::kPrinter) {
    Random own(n * 1000003 + 0x62);
    const bool spooled = p.code == "TOVY" && own.below(3) == 0;
    const bool serial = !spooled && own.below(4) == 0;
    if (spooled || serial) {
      printer_choice = spooled ? "; every form on the spooled printer" : "; every form on an Epson on COM1";
      block.FORM_PRINTERS.clear();
      for (int form = 1; form <= 16; ++form)
        block.FORM_PRINTERS += spooled ? std::string("\x04\0\x01\0", 4) : std::string("\x05\0\x05\0", 4);
    }
  }
  const SharedBlock clean_block = block;
  std::string damaged_script = out.keys;

  if (kind == Damage::kHandOver) return hand_over_case(p, block, r);

  std::map<std::string, std::string> files = demo_files();
  std::string exe = program_file(p.exe);
  std::string what;
  PrinterFailure printer;
  std::set<std::string> folders;
  std::map<std::string, std::string> undamaged;  // where not the demo store: what the damage was done to
  switch (kind) {
    case Damage::kResource:
      exe = damaged_resource(p, r, what);
      break;
    case Damage::kBlock: {
      if (r.below(2) == 0) {
        what = damage_block_values(block, r);
        try {  // as the hand-over carries it
          block = from_bytes(to_bytes(block, p.frame.form), p.frame.form);
        } catch (const std::exception& e) {
          out.what = std::string(damage_name(kind)) + ": " + what;
          out.ending = std::string("refused at the start: ") + e.what();
          return out;
        }
        break;
      }
      std::string image = to_bytes(block, p.frame.form);
      const size_t n_bytes = 1 + r.below(4);
      what = "block image (" + std::to_string(image.size()) + " bytes):";
      for (size_t k = 0; k < n_bytes; ++k) {
        const size_t at = r.below(image.size());
        const char c = static_cast<char>(r.below(4) == 0 ? 0xFF : r.below(256));
        what += " " + std::to_string(at + 1) + "=" + hex_of(std::string(1, c));
        image[at] = c;
      }
      try {
        block = from_bytes(image, p.frame.form);
      } catch (const BadHandOver& e) {
        out.what = std::string(damage_name(kind)) + ": " + what;
        out.ending = std::string("refused at the start: ") + e.what();
        return out;
      }
      break;
    }
    case Damage::kKeys:
      what = damaged_keys(damaged_script, r);
      break;
    case Damage::kLimits:
      what = limit_keys(damaged_script, r);
      break;
    case Damage::kAmounts: {
      // TOVY prints one of the day's first five sales (records 2-16); HULV's
      // layaway and rental reports pick layaways, pick-ups and cancellations.
      std::set<int> focus;
      if (p.code == "TOVY")
        for (int record = 2; record <= 16; ++record) focus.insert(record);
      if (p.code == "HULV" && block.CALLER_NAME != "MENU0702") focus = records_of_types(files["PSBDY.RND"], "LPC");
      what = damage_amounts(files, p.reads, focus, r);
      break;
    }
    case Damage::kPrinter: {
      static const int kErrors[] = {dos::kDeviceTimeout, dos::kDeviceFault, dos::kOutOfPaper, dos::kDeviceUnavailable, 57};
      static const char* const kWhat[] = {"opens", "writes", "closes"};
      const size_t w = r.below(3);
      printer.what = static_cast<PrinterFailure::What>(w + 1);
      printer.error_number = kErrors[r.below(5)];
      const bool for_good = r.below(4) == 0;
      printer.times = for_good ? 100000 : static_cast<int>(1 + r.below(3));
      printer.after = static_cast<int>(r.below(2) == 0 ? r.below(4) : r.below(60));
      // Given up on a printer that never comes back; else mostly waited for.
      printer.wait_answer = for_good || r.below(4) == 0 ? "N" : "Y";
      what = std::string("printer ports fail their ") + kWhat[w] + " with error " + std::to_string(printer.error_number) +
             (for_good ? " for good" : " " + std::to_string(printer.times) + " times") +
             (w == 1 ? " after " + std::to_string(printer.after) + " writes" : "") + "; the question answered " +
             printer.wait_answer + printer_choice;
      break;
    }
    case Damage::kValues:
      what = damage_values(files,
                           removal          ? removal_reads
                           : p.reads.empty() ? std::vector<std::string>{"PSBDY.RND", "PSCC.RND"}
                                             : p.reads,
                           r);
      break;
    case Damage::kDisk:
      // The limit is chosen from what the run with room writes. A posting
      // run half the time also meets amounts that are no number, which it
      // logs as it goes (the run with room meets them too).
      if (p.code == "JEBA" && Random(n ^ 0x5B).below(2) == 0) {
        Random amounts(n ^ 0x5C);
        what = damage_amounts(files, {"PSBDY.RND"}, {}, amounts) + "; ";
      }
      break;
    case Damage::kLines:
      exe = long_lines_resource(p, r, what);
      break;
    case Damage::kLedgers:
      files = ledgers;
      undamaged = ledgers_undamaged;
      what = ledgers_what;
      break;
    case Damage::kFiles:
      what = damage_files(files, folders, p.reads.empty() ? std::vector<std::string>{"PSBDY.RND", "PSCC.RND"} : p.reads, r);
      break;
    default:
      for (int tries = 0; what.empty() && tries < 20; ++tries)
        what = damage_store(files, removal ? removal_reads : p.reads, kind, r);
  }
  out.what = std::string(damage_name(kind)) + ": " + what;
  if (!options.keep_folder.empty()) {
    fs::create_directories(options.keep_folder);
    for (const auto& [name, bytes] : files) std::ofstream(options.keep_folder + "/" + name, std::ios::binary) << bytes;
  }

  std::snprintf(underway, sizeof underway, "%s %s, keys %s", p.code.c_str(), out.what.c_str(), damaged_script.c_str());
  // What the undamaged run writes may change; nothing else may.
  if (kind != Damage::kLedgers) undamaged = kind == Damage::kDisk ? files : demo_files();
  Run clean = run_program(p, undamaged, program_file(p.exe), clean_block, out.keys);
  // Damaged figures are worth a run only where the report prints: where
  // these keys print nothing, the program's next script that prints.
  if (kind == Damage::kAmounts || kind == Damage::kPrinter) {
    const size_t first = static_cast<size_t>(std::find(p.scripts.begin(), p.scripts.end(), out.keys) - p.scripts.begin());
    for (size_t k = 1; k < p.scripts.size() && !has_words(clean.printout); ++k) {
      out.keys = damaged_script = p.scripts[(first + k) % p.scripts.size()];
      clean = run_program(p, demo_files(), program_file(p.exe), clean_block, out.keys);
    }
  }
  // The disk fills part way through what the undamaged run writes: inside
  // the growth of a file it grew or made, or below a record it rewrote.
  int64_t disk_limit = -1;
  if (kind == Damage::kDisk) {
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> written;
    for (const auto& [name, bytes] : clean.after) {
      const auto before = files.find(name);
      const size_t was = before == files.end() ? 0 : before->second.size();
      if (name[0] != '.' && (before == files.end() || before->second != bytes)) written.push_back({name, {was, bytes.size()}});
    }
    if (to_screen && !clean.screen_report.empty()) {
      disk_limit = static_cast<int64_t>(r.below(clean.screen_report.size()));
      what += "SCREEN.REP of " + std::to_string(clean.screen_report.size()) + " bytes undamaged; writes past " +
              std::to_string(disk_limit) + " bytes fail";
    } else if (written.empty()) {
      disk_limit = static_cast<int64_t>(r.below(4096));
      what += "no file written undamaged; writes past " + std::to_string(disk_limit) + " bytes fail";
    } else {
      const auto& [name, sizes] = r.pick(written);
      const auto [was, now] = sizes;
      if (now > was && r.below(4) != 0) {
        disk_limit = static_cast<int64_t>(was + r.below(now - was));
      } else {
        // A full disk fails no rewrite of bytes a file holds; the file-size
        // limit does, part way through a record, which would leave the
        // record torn. So here it stands at a record's start, where the
        // rewrite of every record past it fails whole.
        const int length = dump::file_records(name, clean.after.at(name)).record_length;
        const size_t at = r.below(std::max(was, now) + 1);
        disk_limit = static_cast<int64_t>(length > 0 ? at / static_cast<size_t>(length) * static_cast<size_t>(length) : at);
      }
      what += name + " written undamaged (" + std::to_string(was) + " -> " + std::to_string(now) + " bytes); writes past " +
             std::to_string(disk_limit) + " bytes fail";
    }
    out.what = std::string(damage_name(kind)) + ": " + what;
    std::snprintf(underway, sizeof underway, "%s %s, keys %s", p.code.c_str(), out.what.c_str(), damaged_script.c_str());
  }
  const Run damaged = run_program(p, files, exe, block, damaged_script, printer, folders, disk_limit);
  out.keys = damaged_script;
  out.ending = damaged.ending + " (printed " + std::to_string(damaged.printed) + " bytes, undamaged " +
               std::to_string(clean.printed) + ", called by " + block.CALLER_NAME + ")";
  out.fault = damaged.fault;
  if (clean.fault) {
    out.fault = true;
    out.ending += "\nthe undamaged run too: " + clean.ending;
  }
  // A report stopped by a failure prints nothing, or the reader has half a
  // report in hand with nothing on it to tell so.
  // The bytes that set the printer up as the job opens are no report.
  if (damaged.failed && has_words(damaged.printout) && p.reads_only && kind != Damage::kPrinter) {
    out.fault = true;
    out.ending += "\nhalf-printed: " + std::to_string(damaged.printed) + " bytes sent before the failure";
  }
  if (kind == Damage::kPrinter) {
    out.outcome = printer_outcome(clean, damaged, printer, out);
  } else if (p.reads_only) {
    out.outcome = report_outcome(files, clean, damaged, kind, out);
  }
  // Keys typed may ask a writer to save what they typed.
  const bool typed = kind == Damage::kKeys || kind == Damage::kLimits;
  // A program that only reads creates no file; the others none that the
  // undamaged run does not (a damaged block may ask another job). The event
  // log, PSERRORS, takes what a program had to set right; SCREEN.REP is a
  // report the keys sent to the screen, SANYO.LX the print spooled for the
  // printer of type 4 on the second port.
  for (const Run* run : {static_cast<const Run*>(&clean), &damaged}) {
    for (const std::string& name : run->created) {
      if (name == "PSERRORS.RND" || name == "C:\\SCREEN.REP" || name == "C:\\SANYO.LX") continue;
      const bool clean_too = std::find(clean.created.begin(), clean.created.end(), name) != clean.created.end();
      // A name of other bytes than letters, digits and the dot came from a
      // damaged code, whatever the program and the damage.
      const bool odd = std::any_of(name.begin(), name.end(), [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
                 c == '\\');
      });
      // A writer opening a data file that is not there makes it, as a
      // random open does at a station.
      const bool made_anew = kind == Damage::kFiles && what == name + " not there";
      // A writer stopped by a full disk may leave a file, which its next run
      // must finish or drop (the run again below).
      if (!odd && !p.reads_only &&
          (run == &clean || clean_too || kind == Damage::kBlock || typed || made_anew || kind == Damage::kDisk))
        continue;
      out.fault = true;
      out.ending += "\n" + name + " created by the " + (run == &clean ? "undamaged" : "damaged") + " run";
    }
  }
  // A removal of posted invoices keeps every sale not posted that the
  // transaction file held within its count.
  if (removal && damaged.ending.starts_with("hand-over"))
    for (const std::string& lost : unposted_lost(files, damaged.after)) {
      out.fault = true;
      out.ending += "\nremoval: " + lost;
    }
  // The event log keeps every whole line it held, whatever came after them.
  if (const auto log = files.find("PSERRORS.RND"); log != files.end()) {
    const size_t whole = log->second.size() / 80 * 80;
    const auto after = damaged.after.find("PSERRORS.RND");
    if (after == damaged.after.end() || after->second.compare(0, whole, log->second, 0, whole) != 0) {
      out.fault = true;
      out.ending += "\nPSERRORS.RND lost or changed a line it held";
    }
  }
  // Once the disk has room again, the same job run again leaves the files
  // as one run on a disk with room does: what the full disk stopped lost
  // nothing and is not done twice. The event log is no such file: each run
  // logs what it met, so the second logs again.
  std::map<std::string, std::string> settled = damaged.after;  // what a posting's checks read
  if (kind == Damage::kDisk && !p.reads_only) {
    const Run again = run_program(p, damaged.after, exe, block, damaged_script);
    settled = again.after;
    if (again.fault) {
      out.fault = true;
      out.ending += "\nrun again with room: " + again.ending;
    }
    for (const auto& [name, bytes] : clean.after) {
      if (name[0] == '.' || name == "PSERRORS.RND") continue;
      const auto left = again.after.find(name);
      if (left == again.after.end() || left->second != bytes) {
        out.fault = true;
        out.ending += "\nrun again with room, " + name + " is not as one run leaves it (" + std::to_string(bytes.size()) +
                      " bytes, again " + (left == again.after.end() ? std::string("none") : std::to_string(left->second.size())) + ")";
      }
    }
    for (const auto& [name, bytes] : again.after)
      if (name[0] != '.' && !clean.after.contains(name)) {
        out.fault = true;
        out.ending += "\nrun again with room, " + name + " is left, which one run does not leave";
      }
  }
  // What a posting run wrote balances, whatever it was handed (stopped by a
  // full disk: once its next run finished what it left).
  if (p.code == "JEBA")
    for (const std::string& fault : posting_faults(files, settled)) {
      out.fault = true;
      out.ending += "\nposting: " + fault;
    }
  for (const auto& [name, bytes] : files) {
    if (name[0] == '.' || ((kind == Damage::kBlock || typed) && !p.reads_only)) continue;
    const std::map<std::string, std::string>& start = kind == Damage::kLedgers ? undamaged : demo_files();
    const auto before = start.find(name);
    const auto left = clean.after.find(name);
    const bool clean_kept = left != clean.after.end() && before != start.end() && left->second == before->second;
    if (!clean_kept) continue;
    const auto after = damaged.after.find(name);
    if (after == damaged.after.end()) {
      out.fault = true;
      out.ending += "\n" + name + " deleted";
    } else if (after->second != bytes) {
      out.fault = true;
      out.ending += "\n" + name + " changed (" + std::to_string(bytes.size()) + " -> " +
                    std::to_string(after->second.size()) + " bytes)";
    }
  }
  return out;
}

}  // namespace orv::fuzz
