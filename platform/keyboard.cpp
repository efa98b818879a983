#include "platform/keyboard.h"

#include <algorithm>
#include <map>

#include "platform/keys.h"

namespace dos {

namespace {

// "" stands for {NONE}: a poll that finds nothing.
const std::map<std::string, std::string, std::less<>>& key_names() {
  static const std::map<std::string, std::string, std::less<>> names = [] {
    std::map<std::string, std::string, std::less<>> m = {
        {"ENTER", keys::kEnter}, {"ESC", keys::kEsc},   {"TAB", keys::kTab},
        {"BKSP", keys::kBackspace}, {"SPACE", " "},     {"UP", keys::kUp},
        {"DOWN", keys::kDown},   {"LEFT", keys::kLeft}, {"RIGHT", keys::kRight},
        {"PGUP", keys::kPgUp},   {"PGDN", keys::kPgDn}, {"HOME", keys::kHome},
        {"END", keys::kEnd},     {"INS", keys::kIns},   {"DEL", keys::kDel},
        {"NONE", ""},
    };
    for (int n = 1; n <= 12; ++n) m["F" + std::to_string(n)] = keys::function_key(n);
    return m;
  }();
  return names;
}

}  // namespace

std::deque<std::string> parse_key_script(std::string_view script) {
  std::deque<std::string> out;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      out.emplace_back(1, script[i]);
      continue;
    }
    if (i + 1 < script.size() && script[i + 1] == '{') {
      out.emplace_back("{");
      ++i;
      continue;
    }
    const size_t close = script.find('}', i);
    if (close == std::string_view::npos) {
      throw std::invalid_argument("key script: unclosed brace in \"" + std::string(script) + "\"");
    }
    const std::string_view name = script.substr(i + 1, close - i - 1);
    const auto it = key_names().find(name);
    if (it == key_names().end()) {
      throw std::invalid_argument("key script: unknown key {" + std::string(name) + "}");
    }
    out.push_back(it->second);
    i = close;
  }
  return out;
}

namespace {
// The most polls of a dry script granted quiet at once, so that a count of
// polls taken stays far inside an int between two real polls.
constexpr int64_t kMostQuietPolls = 4096;
}  // namespace

void ScriptedKeyboard::type(std::string_view script) {
  count_quiet_polls();
  for (auto& key : parse_key_script(script)) keys_.push_back(std::move(key));
}

void ScriptedKeyboard::count_quiet_polls() {
  const int64_t made = quiet_granted_ - take_back_quiet_polls();
  quiet_granted_ = 0;
  reads_ += static_cast<int>(made);
  polls_ += static_cast<int>(made);
  dry_polls_ += made;
}

void ScriptedKeyboard::before_read() {
  count_quiet_polls();
  ++reads_;
  if (on_read_) on_read_();
}

std::string ScriptedKeyboard::inkey() {
  std::string key;
  inkey_into(key);
  return key;
}

void ScriptedKeyboard::inkey_into(std::string& key) {
  before_read();
  ++polls_;
  if (keys_.empty()) {
    if (++dry_polls_ > poll_limit_) run_dry("polled");
    key.clear();
    // The next polls find nothing either until keys are typed, and with no
    // hook do nothing else: quiet, up to the last the limit lets pass.
    if (!on_read_) {
      quiet_granted_ = std::min(poll_limit_ - dry_polls_, kMostQuietPolls);
      grant_quiet_polls(quiet_granted_);
    }
    return;
  }
  dry_polls_ = 0;
  key = std::move(keys_.front());
  keys_.pop_front();
}

std::string ScriptedKeyboard::read_key() {
  before_read();
  while (!keys_.empty() && keys_.front().empty()) keys_.pop_front();
  if (keys_.empty()) run_dry("waited");
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedKeyboard::run_dry(const char* how) const {
  throw ScriptExhausted(std::string("key script ran dry: the program ") + how +
                        " for a key after " + std::to_string(reads_) + " reads");
}

}  // namespace dos
