#include "platform/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace dos {

namespace {

constexpr char kEscByte = '\x1b';

struct Sequence {
  std::string_view bytes;
  std::string key;
};

// The escape sequences of xterm, tmux/screen and the Linux console.
const std::vector<Sequence>& sequences() {
  using namespace keys;
  static const std::vector<Sequence> table = {
      {"\x1b[A", kUp},    {"\x1bOA", kUp},    {"\x1b[B", kDown},   {"\x1bOB", kDown},
      {"\x1b[C", kRight}, {"\x1bOC", kRight}, {"\x1b[D", kLeft},   {"\x1bOD", kLeft},
      {"\x1b[H", kHome},  {"\x1bOH", kHome},  {"\x1b[1~", kHome},  {"\x1b[7~", kHome},
      {"\x1b[F", kEnd},   {"\x1bOF", kEnd},   {"\x1b[4~", kEnd},   {"\x1b[8~", kEnd},
      {"\x1b[2~", kIns},  {"\x1b[3~", kDel},  {"\x1b[5~", kPgUp},  {"\x1b[6~", kPgDn},
      {"\x1bOP", function_key(1)},   {"\x1bOQ", function_key(2)},
      {"\x1bOR", function_key(3)},   {"\x1bOS", function_key(4)},
      {"\x1b[11~", function_key(1)}, {"\x1b[12~", function_key(2)},
      {"\x1b[13~", function_key(3)}, {"\x1b[14~", function_key(4)},
      {"\x1b[[A", function_key(1)},  {"\x1b[[B", function_key(2)},
      {"\x1b[[C", function_key(3)},  {"\x1b[[D", function_key(4)},
      {"\x1b[[E", function_key(5)},  {"\x1b[15~", function_key(5)},
      {"\x1b[17~", function_key(6)}, {"\x1b[18~", function_key(7)},
      {"\x1b[19~", function_key(8)}, {"\x1b[20~", function_key(9)},
      {"\x1b[21~", function_key(10)}, {"\x1b[23~", function_key(11)},
      {"\x1b[24~", function_key(12)},
      // F1-F4 with a modifier come as "ESC [ 1 ; m P", which is "ESC [ P" here.
      {"\x1b[P", function_key(1)},   {"\x1b[Q", function_key(2)},
      {"\x1b[R", function_key(3)},   {"\x1b[S", function_key(4)},
  };
  return table;
}

// The longest table sequence that bytes starts with; and whether bytes is
// the unfinished start of some longer one.
const Sequence* longest_match(std::string_view bytes, bool& unfinished) {
  const Sequence* best = nullptr;
  unfinished = false;
  for (const auto& s : sequences()) {
    if (bytes.starts_with(s.bytes)) {
      if (!best || s.bytes.size() > best->bytes.size()) best = &s;
    } else if (s.bytes.starts_with(bytes)) {
      unfinished = true;
    }
  }
  return best;
}

// Length of a control sequence "ESC [ params final" at the front of bytes,
// 0 when it is not finished.
size_t csi_length(std::string_view bytes) {
  for (size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) return i;  // malformed: ends before this byte
  }
  return 0;
}

// A sequence with modifiers ("ESC [ 1 ; 5 A", "ESC [ 3 ; 2 ~") is the key
// without them: Ctrl, Shift and Alt are not told apart.
std::string without_modifiers(std::string_view csi) {
  const size_t semi = csi.find(';');
  if (semi == std::string_view::npos) return std::string(csi);
  std::string first(csi.substr(2, semi - 2));
  if (first == "1" && csi.back() != '~') first.clear();
  return "\x1b[" + first + csi.back();
}

DecodedKey decode_escape(std::string_view bytes, bool more_may_follow) {
  bool unfinished = false;
  const Sequence* match = longest_match(bytes, unfinished);
  if (unfinished && more_may_follow) return {"", 0};
  if (match) return {match->key, match->bytes.size()};
  if (bytes.size() >= 2 && bytes[1] == '[') {
    const size_t len = csi_length(bytes);
    if (len == 0 && more_may_follow) return {"", 0};
    if (len > 0) {
      bool ignored = false;
      const Sequence* plain = longest_match(without_modifiers(bytes.substr(0, len)), ignored);
      if (plain && plain->bytes.size() == without_modifiers(bytes.substr(0, len)).size()) {
        return {plain->key, len};
      }
      return {"", len};  // a sequence of no key of ours
    }
  }
  if (bytes.size() >= 3 && bytes[1] == 'O') return {"", 3};
  if (bytes.size() == 1 && more_may_follow) return {"", 0};
  return {keys::kEsc, 1};
}

// One UTF-8 character, as its CP437 byte.
DecodedKey decode_utf8(std::string_view bytes, bool more_may_follow) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (len == 1) return {"", 1};  // a stray continuation byte
  if (bytes.size() < len) return {"", more_may_follow ? 0u : bytes.size()};
  char32_t u = lead & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return {"", i};
    u = (u << 6) | (c & 0x3F);
  }
  const int code = unicode_to_cp437(u);
  if (code < 0) return {"", len};
  return {std::string(1, static_cast<char>(code)), len};
}

}  // namespace

DecodedKey decode_terminal_key(std::string_view bytes, bool more_may_follow) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == static_cast<unsigned char>(kEscByte)) return decode_escape(bytes, more_may_follow);
  if (first == 0x7F) return {keys::kBackspace, 1};
  if (first >= 0x80) return decode_utf8(bytes, more_may_follow);
  return {std::string(1, bytes[0]), 1};
}

namespace {

class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}

  // One byte a read: the keyboard takes from the terminal the bytes of the
  // key it answers and no more, so that the keys typed after it wait in the
  // terminal for whoever reads next, this program or the next one it hands
  // the terminal on to by exec (as the BIOS buffer kept type-ahead across a
  // program's start).
  std::string read(int timeout_ms) override {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready <= 0) return "";
    char byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n > 0) return std::string(1, byte);
    // End of input or an error: nothing to read ever again; wait as an idle
    // keyboard would rather than spin.
    if (timeout_ms != 0) ::poll(nullptr, 0, timeout_ms < 0 ? 1000 : timeout_ms);
    return "";
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> terminal_byte_source(int fd) { return std::make_unique<FdByteSource>(fd); }

std::string hex_text(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool from_hex_text(std::string_view text, std::string& bytes) {
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (text.size() % 2 != 0) return false;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
  }
  bytes = std::move(out);
  return true;
}

namespace {
constexpr const char* kUnreadKeysVariable = "ORV_TERMINAL_UNREAD";
}  // namespace

void hand_on_unread_keys(std::string_view bytes) {
  if (bytes.empty()) ::unsetenv(kUnreadKeysVariable);
  else ::setenv(kUnreadKeysVariable, hex_text(bytes).c_str(), 1);
}

std::string take_handed_on_keys() {
  const char* text = std::getenv(kUnreadKeysVariable);
  std::string bytes;
  if (text == nullptr || !from_hex_text(text, bytes)) bytes.clear();
  ::unsetenv(kUnreadKeysVariable);
  return bytes;
}

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TerminalKeyboard::TerminalKeyboard(std::unique_ptr<ByteSource> source, Screen* screen, TimeSource now,
                                   std::string read_before)
    : source_(std::move(source)),
      screen_(screen),
      now_(now ? std::move(now) : TimeSource(monotonic_seconds)),
      pending_(std::move(read_before)),
      clock_(now_) {}

void TerminalKeyboard::present() {
  if (screen_) screen_->present();
  last_present_ = now_();
}

std::string TerminalKeyboard::next_key(int wait_ms) {
  if (pending_.empty()) pending_ = source_->read(wait_ms);
  while (!pending_.empty()) {
    DecodedKey d = decode_terminal_key(pending_, true);
    if (d.consumed == 0) {
      const std::string more = source_->read(kEscapeWaitMs);
      pending_ += more;
      if (more.empty()) d = decode_terminal_key(pending_, false);
      else continue;
    }
    pending_.erase(0, d.consumed);
    if (!d.key.empty()) return d.key;
  }
  return "";
}

std::string TerminalKeyboard::inkey() {
  std::string key;
  inkey_into(key);
  return key;
}

// Most polls of a scan read no clock and find nothing: they answer with
// the string emptied, no other made. While no byte is pending, those up to
// the next read of the clock are made quiet, answered where they stand.
void TerminalKeyboard::inkey_into(std::string& key) {
  clock_.give_back_polls(take_back_quiet_polls());
  double now = 0;
  if (!clock_.poll(!pending_.empty(), now)) {
    key.clear();
  } else {
    key = poll_at(now);
  }
  if (pending_.empty()) grant_quiet_polls(clock_.take_polls_without_clock());
}

std::string TerminalKeyboard::poll_at(double now) {
  if (now - last_present_ >= kPresentEvery) present();
  // Keys already read from the terminal are answered at once; the terminal
  // itself is looked at only now and then, each look a system call.
  if (pending_.empty()) {
    if (now - last_look_ < kLookEvery) return "";
    last_look_ = now;
    pending_ = source_->read(0);
    pending_since_ = now;
  }
  while (!pending_.empty()) {
    DecodedKey d = decode_terminal_key(pending_, true);
    if (d.consumed == 0) {
      // The start of a sequence, or a lone Esc: the rest is taken when it
      // has come, and a lone Esc once kEscapeWaitMs have passed without
      // more; meanwhile the poll answers "" rather than wait.
      const std::string more = source_->read(0);
      if (!more.empty()) {
        pending_ += more;
        continue;
      }
      if (now - pending_since_ < kEscapeWaitMs / 1000.0) return "";
      d = decode_terminal_key(pending_, false);
    }
    pending_.erase(0, d.consumed);
    pending_since_ = now;
    if (!d.key.empty()) return d.key;
  }
  return "";
}

std::string TerminalKeyboard::read_key() {
  clock_.give_back_polls(take_back_quiet_polls());
  for (;;) {
    // Presented on every turn: a wait cut short by a signal (the terminal
    // given back and taken again around SIGTSTP) redraws the screen.
    present();
    std::string key = next_key(-1);
    if (!key.empty()) return key;
  }
}

}  // namespace dos
