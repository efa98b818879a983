#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/headless_screen.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace dos {
namespace {

std::string show(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) out += "\\x" + std::to_string(u) + " ";
    else out += c;
  }
  return out;
}

struct Case {
  std::string bytes;
  std::string key;
  size_t consumed;
};

TEST(DecodeTerminalKey, SequencesOfEveryDialectGiveTheDosKeys) {
  using namespace keys;
  const Case cases[] = {
      {"a", "a", 1},
      {"\r", kEnter, 1},
      {"\x7f", kBackspace, 1},
      {"\x08", kBackspace, 1},
      {"\t", kTab, 1},
      {"\x1b[A", kUp, 3},
      {"\x1bOB", kDown, 3},
      {"\x1b[C", kRight, 3},
      {"\x1b[D", kLeft, 3},
      {"\x1b[5~", kPgUp, 4},
      {"\x1b[6~", kPgDn, 4},
      {"\x1b[H", kHome, 3},
      {"\x1b[1~", kHome, 4},
      {"\x1b[F", kEnd, 3},
      {"\x1b[4~", kEnd, 4},
      {"\x1b[2~", kIns, 4},
      {"\x1b[3~", kDel, 4},
      {"\x1bOP", function_key(1), 3},
      {"\x1b[11~", function_key(1), 5},
      {"\x1b[[A", function_key(1), 4},
      {"\x1bOS", function_key(4), 3},
      {"\x1b[[E", function_key(5), 4},
      {"\x1b[15~", function_key(5), 5},
      {"\x1b[17~", function_key(6), 5},
      {"\x1b[21~", function_key(10), 5},
      {"\x1b[23~", function_key(11), 5},
      {"\x1b[24~", function_key(12), 5},
      {"\x1b[1;5A", kUp, 6},
      {"\x1b[3;2~", kDel, 6},
      {"\x1b[1;2P", function_key(1), 6},
      {"\x1b[Axyz", kUp, 3},
      {"\xc3\xa9", "\x82", 2},         // é
      {"\xe2\x95\x94", "\xc9", 3},     // ╔
      {"\xe2\x82\xac", "", 3},         // € has no CP437 code: dropped
      {"\x1b[200~", "", 6},            // a sequence of no key: dropped
      {"\x1bx", kEsc, 1},              // Alt-x: Esc, then x
  };
  for (const auto& c : cases) {
    const DecodedKey d = decode_terminal_key(c.bytes, true);
    EXPECT_EQ(d.key, c.key) << show(c.bytes);
    EXPECT_EQ(d.consumed, c.consumed) << show(c.bytes);
  }
}

TEST(DecodeTerminalKey, UnfinishedSequenceWaitsOrEndsAsFarAsItGoes) {
  for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3"}) {
    EXPECT_EQ(decode_terminal_key(bytes, true).consumed, 0u) << show(bytes);
  }
  EXPECT_EQ(decode_terminal_key("\x1b", false).key, keys::kEsc);
  EXPECT_EQ(decode_terminal_key("\x1b[", false).consumed, 1u);
  EXPECT_EQ(decode_terminal_key("\xc3", false).key, "");
  EXPECT_EQ(decode_terminal_key("\xc3", false).consumed, 1u);
  // "ESC [ 1" could be Home ("ESC [ 1 ~") or F1 ("ESC [ 1 1 ~"): wait.
  EXPECT_EQ(decode_terminal_key("\x1b[1~", true).key, keys::kHome);
}

// Bytes arrive in the chunks given; an empty chunk is a read that timed out.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(std::deque<std::string> chunks) : chunks_(std::move(chunks)) {}
  std::string read(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (chunks_.empty()) return "";
    std::string c = chunks_.front();
    chunks_.pop_front();
    return c;
  }
  std::vector<int> timeouts;

 private:
  std::deque<std::string> chunks_;
};

TEST(TerminalKeyboard, ALoneEscIsToldFromASequenceSplitAcrossReads) {
  auto source = std::make_unique<ChunkSource>(std::deque<std::string>{
      "\x1b", "", "\x1b[", "1", "5~", "ab\x1b[A", "", "\x1b"});
  ChunkSource* chunks = source.get();
  TerminalKeyboard k(std::move(source), nullptr);
  EXPECT_EQ(k.inkey(), keys::kEsc);
  EXPECT_EQ(chunks->timeouts.back(), kEscapeWaitMs);
  EXPECT_EQ(k.inkey(), keys::function_key(5));
  EXPECT_EQ(k.inkey(), "a");
  EXPECT_EQ(k.inkey(), "b");
  EXPECT_EQ(k.inkey(), keys::kUp);
  EXPECT_EQ(k.inkey(), "");
  EXPECT_EQ(chunks->timeouts.back(), kPollWaitMs);
  EXPECT_EQ(k.read_key(), keys::kEsc);
}

TEST(TerminalKeyboard, PresentsTheScreenBeforeEveryRead) {
  Screen screen;
  HeadlessPresenter presenter;
  screen.attach(&presenter);
  TerminalKeyboard k(std::make_unique<ChunkSource>(std::deque<std::string>{"x"}), &screen);
  screen.print("ready");
  EXPECT_EQ(k.read_key(), "x");
  EXPECT_EQ(presenter.presents(), 1);
  EXPECT_EQ(presenter.last_text().substr(0, 5), "ready");
  EXPECT_EQ(k.inkey(), "");
  EXPECT_EQ(presenter.presents(), 2);
}

}  // namespace
}  // namespace dos
