#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace dos {
namespace {

TEST(ScriptedKeyboard, ScriptGivesCharactersAndNamedKeysInTurn) {
  ScriptedKeyboard k("1{{{ENTER}{F10}{UP}{F12}{ESC}{SPACE}");
  EXPECT_EQ(k.inkey(), "1");
  EXPECT_EQ(k.inkey(), "{");
  EXPECT_EQ(k.read_key(), keys::kEnter);
  EXPECT_EQ(k.inkey(), std::string("\0D", 2));
  EXPECT_EQ(k.inkey(), std::string("\0H", 2));
  EXPECT_EQ(k.inkey(), std::string("\0\x86", 2));
  EXPECT_EQ(k.inkey(), "\x1b");
  EXPECT_EQ(k.inkey(), " ");
  EXPECT_EQ(k.keys_left(), 0u);
}

TEST(ScriptedKeyboard, NoneIsAnEmptyPollAndSkippedByAWait) {
  ScriptedKeyboard k("{NONE}a{NONE}b");
  EXPECT_EQ(k.inkey(), "");
  EXPECT_EQ(k.inkey(), "a");
  EXPECT_EQ(k.read_key(), "b");
}

// The end of a script is a wait for a key that is not there; polls that
// find nothing end a test only past the poll limit, so a scan that checks
// for Esc after each of a million records runs to its end.
TEST(ScriptedKeyboard, ADryScriptEndsAWaitAtOnceAndAPollingLoopAtTheLimit) {
  ScriptedKeyboard k("x");
  EXPECT_EQ(k.read_key(), "x");
  EXPECT_THROW(k.read_key(), ScriptExhausted);
  for (int i = 0; i < 1'000'000; ++i) ASSERT_EQ(k.inkey(), "");
  k.type("y");
  EXPECT_EQ(k.inkey(), "y");
  EXPECT_EQ(k.polls(), 1'000'001);
  EXPECT_EQ(k.waits(), 2);
  k.set_poll_limit(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k.inkey(), "");
  EXPECT_THROW(k.inkey(), ScriptExhausted);
}

// A scan's poll into the string it keeps: each answer replaces what the
// string held, "" when nothing was typed, through a wrapping keyboard too.
TEST(ScriptedKeyboard, APollIntoAKeptStringAnswersAsInkey) {
  ScriptedKeyboard k("{ESC}{NONE}{F1}");
  int waits_before = 0;
  BeforeWaitKeyboard wrapped(k, [&] { ++waits_before; });
  std::string key = "held";
  k.inkey_into(key);
  EXPECT_EQ(key, keys::kEsc);
  wrapped.inkey_into(key);
  EXPECT_EQ(key, "");
  wrapped.inkey_into(key);
  EXPECT_EQ(key, keys::function_key(1));
  k.inkey_into(key);
  EXPECT_EQ(key, "");
  EXPECT_EQ(k.polls(), 4);
  EXPECT_EQ(waits_before, 0);
  k.set_poll_limit(1);
  EXPECT_THROW(k.inkey_into(key), ScriptExhausted);
}

// A scan's poll of a dry script answers most polls where it stands (quiet
// polls): they count as polls, the limit ends the same poll, and a key typed
// or a hook set between two polls is seen at the next one.
TEST(ScriptedKeyboard, AScansPollsOfADryScriptCountAndEndAsInkeysDo) {
  ScriptedKeyboard k;
  k.set_poll_limit(5000);
  std::string key = "held";
  for (int i = 0; i < 5000; ++i) {
    k.poll(key);
    ASSERT_EQ(key, "") << i;
  }
  EXPECT_EQ(k.polls(), 5000);
  EXPECT_EQ(k.reads(), 5000);
  EXPECT_THROW(k.poll(key), ScriptExhausted);
  k.type("{ESC}");
  k.poll(key);
  EXPECT_EQ(key, keys::kEsc);
  for (int i = 0; i < 100; ++i) k.poll(key);
  k.type("a");
  k.poll(key);
  EXPECT_EQ(key, "a");
  k.poll(key);
  int hooked = 0;
  k.on_read([&] { ++hooked; });
  k.poll(key);
  k.poll(key);
  EXPECT_EQ(hooked, 2);
  EXPECT_EQ(k.polls(), 5001 + 1 + 100 + 1 + 1 + 2);
  EXPECT_EQ(k.waits(), 0);
}

TEST(ScriptedKeyboard, BadScriptsAreRefused) {
  for (const char* script : {"{ENTER", "{BOGUS}", "{f1}"}) {
    EXPECT_THROW(parse_key_script(script), std::invalid_argument) << script;
  }
}

TEST(ScriptedKeyboard, HookRunsBeforeEveryRead) {
  ScriptedKeyboard k("ab");
  int calls = 0;
  k.on_read([&] { ++calls; });
  k.inkey();
  k.read_key();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace dos
