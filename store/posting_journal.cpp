/*
 * Turns a posting plan into the journal's bytes and back. encode lays out the head, the entries
 * and the check sum; the caller adds the commit mark afterwards. decode walks the same order and
 * checks that enough bytes remain before it takes each part, then compares the check sum and last
 * the mark. The plan is handed out only when all of that holds.
 */
#include "store/posting_journal.h"

#include "platform/record.h"

namespace orv::postjrnl {

namespace {

// Shifting fixes the byte order whatever the host's is: 0x01020304 is appended as 04 03 02 01.
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// REQUIRES: at least 4 bytes. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the higher bytes.
uint32_t get_u32(std::string_view in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(in[static_cast<size_t>(i)])} << (8 * i);
  return v;
}

// Also true for no bytes at all, which is how decode reports an empty journal as kEmpty.
bool all_zero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

}  // namespace

uint32_t check_sum(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    // Unsigned multiplication wraps modulo 2^32, as the hash needs.
    h *= 16777619u;
  }
  return h;
}

std::string encode(const Plan& plan) {
  dos::Record head(kHeadLength);
  head.bytes().assign(kHeadLength, ' ');
  JOURNAL_MARK.set(head, kMark);
  JOURNAL_HEADER_RECORD.set(head, plan.header_record);
  JOURNAL_INVOICE_NO.set(head, plan.invoice_no);
  JOURNAL_DATE.set(head, plan.date);
  JOURNAL_TYPE.set(head, std::string(1, plan.type));
  JOURNAL_ENTRY_COUNT.set(head, static_cast<int32_t>(plan.entries.size()));
  std::string out = head.bytes();
  for (const Entry& e : plan.entries) {
    dos::Record entry(kEntryHeadLength);
    entry.bytes().assign(kEntryHeadLength, ' ');
    ENTRY_FILE.set(entry, e.file);
    ENTRY_RECORD_LENGTH.set(entry, static_cast<int16_t>(e.record_length));
    ENTRY_RECORD.set(entry, e.record);
    out += entry.bytes();
    out += e.old_image.substr(0, static_cast<size_t>(e.record_length));
    // A short image is filled up with zero bytes and a long one was cut above, because decode
    // finds the next part by record_length alone. An image of 4 bytes in a 6-byte record gets 2
    // zeros. The min keeps the unsigned subtraction from wrapping.
    out.append(static_cast<size_t>(e.record_length) - std::min(e.old_image.size(), static_cast<size_t>(e.record_length)), '\0');
    out += e.new_image.substr(0, static_cast<size_t>(e.record_length));
    out.append(static_cast<size_t>(e.record_length) - std::min(e.new_image.size(), static_cast<size_t>(e.record_length)), '\0');
  }
  // The sum is computed before put_u32 appends anything, so it does not cover itself.
  put_u32(out, check_sum(out));
  return out;
}

Reading decode(std::string_view bytes) {
  Reading r;
  // Has to come before the length check, which would report an empty or zeroed journal as
  // kIncomplete.
  if (all_zero(bytes)) return r;
  r.state = State::kIncomplete;
  if (bytes.size() < static_cast<size_t>(kHeadLength)) return r;
  dos::Record head(kHeadLength);
  head.assign(bytes.substr(0, kHeadLength));
  if (JOURNAL_MARK.view(head) != kMark) return r;
  const int32_t count = JOURNAL_ENTRY_COUNT.get(head);
  if (count < 0) return r;
  Plan plan;
  plan.header_record = JOURNAL_HEADER_RECORD.get(head);
  plan.invoice_no = JOURNAL_INVOICE_NO.get(head);
  plan.date = JOURNAL_DATE.get(head);
  plan.type = JOURNAL_TYPE.view(head)[0];
  size_t at = kHeadLength;
  for (int32_t i = 0; i < count; ++i) {
    if (bytes.size() < at + kEntryHeadLength) return r;
    dos::Record entry_head(kEntryHeadLength);
    entry_head.assign(bytes.substr(at, kEntryHeadLength));
    at += kEntryHeadLength;
    Entry e;
    e.file = ENTRY_FILE.get(entry_head);
    // For an all-blank name find_last_not_of gives npos, and npos + 1 is 0, so the whole name is
    // erased.
    e.file.erase(e.file.find_last_not_of(' ') + 1);
    e.record_length = ENTRY_RECORD_LENGTH.get(entry_head);
    e.record = ENTRY_RECORD.get(entry_head);
    // Checked before the cast to size_t, where a negative length would become a huge one.
    if (e.record_length <= 0 || e.record < 1) return r;
    const size_t len = static_cast<size_t>(e.record_length);
    if (bytes.size() < at + 2 * len) return r;
    e.old_image = std::string(bytes.substr(at, len));
    e.new_image = std::string(bytes.substr(at + len, len));
    at += 2 * len;
    plan.entries.push_back(std::move(e));
  }
  // Bytes after the commit mark are not looked at.
  if (bytes.size() < at + 4 + kCommitMark.size()) return r;
  if (get_u32(bytes.substr(at, 4)) != check_sum(bytes.substr(0, at))) return r;
  if (bytes.substr(at + 4, kCommitMark.size()) != kCommitMark) return r;
  r.state = State::kCommitted;
  r.plan = std::move(plan);
  return r;
}

}  // namespace orv::postjrnl
