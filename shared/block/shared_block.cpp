/*
 * Turns the shared block into the byte image that programs exchange, and back, by walking its
 * members in one fixed order. Each operation passes its own visitor to that walk, to add up
 * widths, find a position, write, read or clear, so sizes, positions and both directions stay in
 * step. Writing sizes the slot image first, then fills it while the texts gather in a separate
 * string area. Reading checks the header's sizes before it takes a slot, and the table counts once
 * the members are filled.
 */
#include "shared/block/shared_block.h"

#include <limits>

#include "platform/keys.h"
#include "platform/record.h"

namespace orv {

namespace {

// The block's variables in their order, named as in the code: the one place
// the layout is written down. v(name, member) is called once per variable or
// reserved slot; the member's type gives its width in the slot image.
template <class Block, class Visit>
void visit_short_part(Block& b, Visit&& v) {
  v("VERSION_SUFFIX", b.VERSION_SUFFIX);
  v("RESERVED_01", b.RESERVED_01);
  v("COUNTRY_CODE", b.COUNTRY_CODE);
  v("CLOSE_ALL_FLAG", b.CLOSE_ALL_FLAG);
  v("RESERVED_02", b.RESERVED_02);
  v("COLOUR_SCREEN", b.COLOUR_SCREEN);
  v("FRAME_CHAR_01", b.FRAME_CHAR_01);
  v("FRAME_CHAR_02", b.FRAME_CHAR_02);
  v("FRAME_CHAR_03", b.FRAME_CHAR_03);
  v("FRAME_CHAR_04", b.FRAME_CHAR_04);
  v("FRAME_CHAR_05", b.FRAME_CHAR_05);
  v("FRAME_CHAR_06", b.FRAME_CHAR_06);
  v("FRAME_CHAR_07", b.FRAME_CHAR_07);
  v("FRAME_CHAR_08", b.FRAME_CHAR_08);
  v("FRAME_CHAR_09", b.FRAME_CHAR_09);
  v("FRAME_CHAR_10", b.FRAME_CHAR_10);
  v("FRAME_CHAR_11", b.FRAME_CHAR_11);
  v("FRAME_CHAR_12", b.FRAME_CHAR_12);
  v("FRAME_CHAR_13", b.FRAME_CHAR_13);
  v("FRAME_CHAR_14", b.FRAME_CHAR_14);
  v("FRAME_CHAR_15", b.FRAME_CHAR_15);
  v("FRAME_CHAR_16", b.FRAME_CHAR_16);
  v("FRAME_CHAR_17", b.FRAME_CHAR_17);
  v("FRAME_CHAR_18", b.FRAME_CHAR_18);
  v("FRAME_CHAR_19", b.FRAME_CHAR_19);
  v("FRAME_CHAR_20", b.FRAME_CHAR_20);
  v("FRAME_CHAR_21", b.FRAME_CHAR_21);
  v("FRAME_CHAR_22", b.FRAME_CHAR_22);
  v("FRAME_CHAR_23", b.FRAME_CHAR_23);
  v("FRAME_CHAR_24", b.FRAME_CHAR_24);
  v("FRAME_CHAR_25", b.FRAME_CHAR_25);
  v("FRAME_CHAR_26", b.FRAME_CHAR_26);
  v("FRAME_CHAR_27", b.FRAME_CHAR_27);
  v("KEY_UP", b.KEY_UP);
  v("KEY_DOWN", b.KEY_DOWN);
  v("KEY_RIGHT", b.KEY_RIGHT);
  v("KEY_LEFT", b.KEY_LEFT);
  v("KEY_PGUP", b.KEY_PGUP);
  v("KEY_PGDN", b.KEY_PGDN);
  v("KEY_HOME", b.KEY_HOME);
  v("KEY_END", b.KEY_END);
  v("KEY_INS", b.KEY_INS);
  v("KEY_DEL", b.KEY_DEL);
  v("KEY_F1", b.KEY_F1);
  v("KEY_F2", b.KEY_F2);
  v("KEY_F3", b.KEY_F3);
  v("KEY_F4", b.KEY_F4);
  v("KEY_F5", b.KEY_F5);
  v("KEY_F6", b.KEY_F6);
  v("KEY_F7", b.KEY_F7);
  v("KEY_F8", b.KEY_F8);
  v("KEY_F9", b.KEY_F9);
  v("KEY_F10", b.KEY_F10);
  v("PRINTER_TYPE", b.PRINTER_TYPE);
  v("PRINTER_PORT", b.PRINTER_PORT);
  v("CONDENSED_ON", b.CONDENSED_ON);
  v("CONDENSED_OFF", b.CONDENSED_OFF);
  v("EXPANDED_ON", b.EXPANDED_ON);
  v("EXPANDED_OFF", b.EXPANDED_OFF);
  v("CONDEXP_ON", b.CONDEXP_ON);
  v("CONDEXP_OFF", b.CONDEXP_OFF);
  v("DOUBLE_ON", b.DOUBLE_ON);
  v("DOUBLE_OFF", b.DOUBLE_OFF);
  v("PITCH12_ON", b.PITCH12_ON);
  v("PITCH12_OFF", b.PITCH12_OFF);
  v("RESERVED_03", b.RESERVED_03);
  v("FORM_PRINTERS", b.FORM_PRINTERS);
  v("RESERVED_04", b.RESERVED_04);
  v("WIDE_CONDENSED", b.WIDE_CONDENSED);
  v("SPOOL_ARGUMENT", b.SPOOL_ARGUMENT);
  v("SCREEN_REPORT", b.SCREEN_REPORT);
  v("PAGE_LENGTH", b.PAGE_LENGTH);
  v("RESERVED_05", b.RESERVED_05);
  v("LOCK_MODE", b.LOCK_MODE);
  v("USER_CODE", b.USER_CODE);
  v("USER_NAME", b.USER_NAME);
  v("USER_LEVEL", b.USER_LEVEL);
  v("RESERVED_06", b.RESERVED_06);
  v("RUN_MODE", b.RUN_MODE);
  v("LONG_ENTRY_CUT", b.LONG_ENTRY_CUT);
  v("INVENTORY_OPTIONS", b.INVENTORY_OPTIONS);
  // These two stand apart from KEY_F1 to KEY_F10 because the order here is the exchanged layout.
  // Moving them up beside the others would shift every slot in between.
  v("KEY_F11", b.KEY_F11);
  v("KEY_F12", b.KEY_F12);
  v("SEARCH_MODE", b.SEARCH_MODE);
  v("RESERVED_07", b.RESERVED_07);
  v("DIVISION_CODE", b.DIVISION_CODE);
  v("PROFIT_CENTER_CODE", b.PROFIT_CENTER_CODE);
  v("CALLER_NAME", b.CALLER_NAME);
  v("ACCOUNTING_DATE", b.ACCOUNTING_DATE);
  v("COMPANY_NAME", b.COMPANY_NAME);
  v("RESERVED_08", b.RESERVED_08);
  v("DIVISION_NAME", b.DIVISION_NAME);
  v("DATA_DRIVE", b.DATA_DRIVE);
  v("DATA_DIRECTORY", b.DATA_DIRECTORY);
  v("GL_ACCOUNT_SPLIT", b.GL_ACCOUNT_SPLIT);
  v("DATE_FORMAT", b.DATE_FORMAT);
  v("DUAL_CURRENCY_FLAG", b.DUAL_CURRENCY_FLAG);
  v("AR_INTERFACE_FLAG", b.AR_INTERFACE_FLAG);
  v("RESERVED_09", b.RESERVED_09);
  v("PO_INTERFACE_FLAG", b.PO_INTERFACE_FLAG);
  v("RESERVED_10", b.RESERVED_10);
  v("SHARED_INVENTORY_FLAG", b.SHARED_INVENTORY_FLAG);
  v("RESERVED_11", b.RESERVED_11);
  v("DIVISION_TAX_RATE_A", b.DIVISION_TAX_RATE_A);
  v("DIVISION_TAX_RATE_B", b.DIVISION_TAX_RATE_B);
  v("DIVISION_COUNT", b.DIVISION_COUNT);
  v("DIVISION_TABLE", b.DIVISION_TABLE);
  v("FILE_WAIT_SECONDS", b.FILE_WAIT_SECONDS);
  v("MENU_REQUEST", b.MENU_REQUEST);
  v("FISCAL_LAST_YEAR", b.FISCAL_LAST_YEAR);
  v("FISCAL_THIS_YEAR", b.FISCAL_THIS_YEAR);
  v("FISCAL_NEXT_YEAR", b.FISCAL_NEXT_YEAR);
  v("CURRENT_PERIOD", b.CURRENT_PERIOD);
  v("ENTERED_DATE_PERIOD", b.ENTERED_DATE_PERIOD);
  v("COLOUR_BACKGROUND", b.COLOUR_BACKGROUND);
  v("COLOUR_BORDER", b.COLOUR_BORDER);
  v("COLOUR_FRAME", b.COLOUR_FRAME);
  v("COLOUR_HIGHLIGHT_FG", b.COLOUR_HIGHLIGHT_FG);
  v("COLOUR_HIGHLIGHT_BG", b.COLOUR_HIGHLIGHT_BG);
  v("COLOUR_NORMAL", b.COLOUR_NORMAL);
  v("COLOUR_HINT", b.COLOUR_HINT);
  v("COLOUR_INPUT", b.COLOUR_INPUT);
  v("COLOUR_MESSAGE", b.COLOUR_MESSAGE);
}

template <class Block, class Visit>
void visit_long_part(Block& b, Visit&& v) {
  v("REP_TABLE", b.REP_TABLE);
  v("TERMS_TABLE", b.TERMS_TABLE);
  // TERMS_VALUE_2 comes before TERMS_VALUE_1. Both have the same type and size, so swapping them
  // would pass every size check and silently exchange their values between programs.
  v("TERMS_VALUE_2", b.TERMS_VALUE_2);
  v("TERMS_VALUE_1", b.TERMS_VALUE_1);
  v("TYPE_TABLE", b.TYPE_TABLE);
  v("CARD_TABLE", b.CARD_TABLE);
  v("TENDER_TABLE", b.TENDER_TABLE);
  v("CASH_CUSTOMER_ADDRESS_3", b.CASH_CUSTOMER_ADDRESS_3);
  v("CUSTOMER_RECORD", b.CUSTOMER_RECORD);
  v("CARD_AUTH", b.CARD_AUTH);
  v("DRAWER_SETUP", b.DRAWER_SETUP);
  v("CITY_TAX_STATUS", b.CITY_TAX_STATUS);
  v("STATE_TAX_STATUS", b.STATE_TAX_STATUS);
  v("CASH_CUSTOMER_RECORD", b.CASH_CUSTOMER_RECORD);
  v("PARAM_AMOUNT", b.PARAM_AMOUNT);
  v("GL_POST", b.GL_POST);
  v("SALE_CENTER_FLAG", b.SALE_CENTER_FLAG);
  v("STORE_GST_NUMBER", b.STORE_GST_NUMBER);
  v("POST_LINKED", b.POST_LINKED);
  v("FORM_OFFSET", b.FORM_OFFSET);
  v("AR_INDEX_COUNT", b.AR_INDEX_COUNT);
  v("REP_COUNT", b.REP_COUNT);
  v("TERMS_COUNT", b.TERMS_COUNT);
  v("TYPE_COUNT", b.TYPE_COUNT);
  v("CARD_COUNT", b.CARD_COUNT);
  v("TENDER_COUNT", b.TENDER_COUNT);
  // Rate B precedes rate A here, the reverse of the division rates in the short part.
  v("SALE_TAX_RATE_B", b.SALE_TAX_RATE_B);
  v("SALE_TAX_RATE_A", b.SALE_TAX_RATE_A);
  v("CASH_CUSTOMER_ZIP", b.CASH_CUSTOMER_ZIP);
  v("SALE_PROFIT_CENTER", b.SALE_PROFIT_CENTER);
  v("TRANSACTION_RECORD", b.TRANSACTION_RECORD);
  v("ALTERNATE_FLAG", b.ALTERNATE_FLAG);
  v("DEFAULT_REP", b.DEFAULT_REP);
  v("MULTISTORE_MODE", b.MULTISTORE_MODE);
  v("POLE_SETUP", b.POLE_SETUP);
  v("POLE_PORT_NO", b.POLE_PORT_NO);
  v("FORM_MODE", b.FORM_MODE);
  v("RESERVED_12", b.RESERVED_12);
  v("BANK_ACCOUNTS", b.BANK_ACCOUNTS);
}

// The long form is the short form with more slots behind it, so a short-part member has the same
// position in both. The long part starts at byte 861 with REP_TABLE.
template <class Block, class Visit>
void visit_form(Block& b, BlockForm form, Visit&& v) {
  visit_short_part(b, v);
  if (form == BlockForm::kLong) visit_long_part(b, v);
}

// Width in the slot image of each member type.
constexpr int width(const std::string&) { return 4; }
constexpr int width(int16_t) { return 2; }
constexpr int width(int32_t) { return 4; }
constexpr int width(float) { return 4; }
constexpr int width(double) { return 8; }
// Element 0 counts too, although it is unused: DIVISION_TABLE has 35 elements of 4 bytes and takes
// 140. Only the type of a[0] matters, not its content.
template <class T, size_t N>
constexpr int width(const std::array<T, N>& a) {
  return static_cast<int>(N) * width(a[0]);
}
// Being more specialised, this overload wins for byte arrays. Through the general one each byte
// would be promoted to int and counted as 4, making RESERVED_01 16 bytes wide instead of 4.
template <size_t N>
constexpr int width(const std::array<uint8_t, N>&) {
  return static_cast<int>(N);
}

// Two 4-byte sizes, of the slot image and of the string area.
constexpr int kHeaderSize = 8;
// The largest value that the 2-byte length and offset fields of a string slot can hold.
constexpr size_t kMaxStringArea = std::numeric_limits<uint16_t>::max();

// Writes members into the slot image, texts into the string area.
class SlotWriter {
 public:
  // The size must be that of the form which is then walked, because the slots are filled in place
  // and not appended.
  explicit SlotWriter(int size) : slots_(size) {}

  void operator()(const char*, const std::string& s) {
    // Checked before anything is stored, this keeps both length and offset within 65,535, so the
    // casts to int16_t keep all 16 bits. An offset of 40,000 is stored as -25,536 and read back as
    // unsigned.
    if (area_.size() + s.size() > kMaxStringArea)
      throw std::length_error("the texts of the shared block exceed 65,535 bytes");
    slots_.set_i16(pos_, static_cast<int16_t>(s.size()));
    // The offset is taken before the text is appended. With "0702" and then "U" as the first
    // texts, the slots hold length 4 at offset 0 and length 1 at offset 4.
    slots_.set_i16(pos_ + 2, static_cast<int16_t>(area_.size()));
    area_ += s;
    pos_ += 4;
  }
  void operator()(const char*, int16_t v) { slots_.set_i16(pos_, v); pos_ += 2; }
  void operator()(const char*, int32_t v) { slots_.set_i32(pos_, v); pos_ += 4; }
  void operator()(const char*, float v) { slots_.set_f32(pos_, v); pos_ += 4; }
  void operator()(const char*, double v) { slots_.set_f64(pos_, v); pos_ += 8; }
  template <class T, size_t N>
  void operator()(const char* name, const std::array<T, N>& a) {
    for (const T& e : a) (*this)(name, e);
  }
  template <size_t N>
  void operator()(const char*, const std::array<uint8_t, N>& raw) {
    // pos_ counts from 1 as the record's setters do, while the byte string is indexed from 0,
    // hence the - 1.
    for (uint8_t byte : raw) slots_.bytes()[pos_++ - 1] = static_cast<char>(byte);
  }

  // Call this after the walk, since the string area's size is final only then. A short block
  // without any text gives 8 + 860 = 868 bytes.
  std::string image() const {
    std::string out = dos::mkl(slots_.size()) + dos::mkl(static_cast<int32_t>(area_.size()));
    return out + slots_.bytes() + area_;
  }

 private:
  dos::Record slots_;
  int pos_ = 1;
  std::string area_;
};

// Reads members from a slot image whose size the caller has checked; every
// string slot is checked against the string area before its text is taken.
class SlotReader {
 public:
  // Holds views and copies nothing, so the image must outlive the reader. The texts themselves are
  // copied into the block.
  SlotReader(std::string_view slots, std::string_view area) : slots_(slots), area_(area) {}

  void operator()(const char* name, std::string& s) {
    const size_t len = unsigned16(0), offset = unsigned16(2);
    // Both values are at most 65,535, so the sum can't wrap. An empty text whose offset equals the
    // area's size passes, as the writer produces one when the last text is empty.
    if (offset + len > area_.size())
      throw BadHandOver("the text of " + std::string(name) + " lies outside the string area");
    s.assign(area_.substr(offset, len));
    pos_ += 4;
  }
  void operator()(const char*, int16_t& v) { v = dos::cvi(take(2)); }
  void operator()(const char*, int32_t& v) { v = dos::cvl(take(4)); }
  void operator()(const char*, float& v) { v = dos::cvs(take(4)); }
  void operator()(const char*, double& v) { v = dos::cvd(take(8)); }
  template <class T, size_t N>
  void operator()(const char* name, std::array<T, N>& a) {
    // Each element is reported under the table's name, so the error message doesn't tell which
    // entry is bad.
    for (T& e : a) (*this)(name, e);
  }
  template <size_t N>
  void operator()(const char*, std::array<uint8_t, N>& raw) {
    std::string_view bytes = take(N);
    for (size_t i = 0; i < N; ++i) raw[i] = static_cast<uint8_t>(bytes[i]);
  }

 private:
  // Reads at a distance from pos_ without moving it. The casts to unsigned char come first because
  // a plain char may be signed, and a byte of 0x80 or more would then spread ones into the higher
  // bits. Bytes 2C 01 give 300.
  size_t unsigned16(size_t at) const {
    return static_cast<unsigned char>(slots_[pos_ + at]) |
           static_cast<size_t>(static_cast<unsigned char>(slots_[pos_ + at + 1])) << 8;
  }
  std::string_view take(size_t n) {
    std::string_view out = slots_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  std::string_view slots_;
  std::string_view area_;
  // Counts from 0, unlike the writer's position, because it indexes a view directly.
  size_t pos_ = 0;
};

// The bound itself is allowed, as the tables have one element more than their bound: a
// DIVISION_COUNT of 34 passes, 35 or -1 throws.
void check_count(const char* name, int16_t count, int bound) {
  if (count < 0 || count > bound)
    throw BadHandOver(std::string(name) + " is " + std::to_string(count) + ", outside 0.." +
                      std::to_string(bound));
}

void check_counts(const SharedBlock& b) {
  check_count("DIVISION_COUNT", b.DIVISION_COUNT, kMaxDivisions);
  check_count("REP_COUNT", b.REP_COUNT, kMaxReps);
  check_count("TERMS_COUNT", b.TERMS_COUNT, kMaxTerms);
  check_count("TYPE_COUNT", b.TYPE_COUNT, kMaxTypes);
  check_count("CARD_COUNT", b.CARD_COUNT, kMaxCards);
  check_count("TENDER_COUNT", b.TENDER_COUNT, kMaxTenders);
}

}  // namespace

void SharedBlock::clear_long_part() {
  // The empty braces give each member the empty value of its own type; arrays are reset in full,
  // with element 0, and the bytes of RESERVED_12 become 0.
  visit_long_part(*this, [&](const char*, auto& member) { member = {}; });
}

// from_bytes accepts only kShortFormSize and kLongFormSize, so a change to the walked members must
// keep this sum equal to those constants, or to_bytes would write images that from_bytes refuses.
int slot_image_size(BlockForm form) {
  SharedBlock block;
  int size = 0;
  visit_form(block, form, [&](const char*, const auto& member) { size += width(member); });
  return size;
}

int slot_position(std::string_view name) {
  SharedBlock block;
  // Positions start at 1, which leaves 0 free to mean not found. FRAME_CHAR_01 follows five 4-byte
  // slots and one 2-byte slot, so it gives 23. A table's name gives the position of its element 0.
  int pos = 1, found = 0;
  visit_form(block, BlockForm::kLong, [&](const char* n, const auto& member) {
    if (!found && name == n) found = pos;
    pos += width(member);
  });
  return found;
}

std::string to_bytes(const SharedBlock& block, BlockForm form) {
  SlotWriter writer(slot_image_size(form));
  // The writer is passed by reference through both parts of the walk, so its position carries on
  // and image() sees everything written.
  visit_form(block, form, writer);
  return writer.image();
}

SharedBlock from_bytes(std::string_view image, BlockForm form) {
  if (image.size() < kHeaderSize)
    throw BadHandOver("it holds " + std::to_string(image.size()) + " bytes, fewer than its header");
  const int32_t slot_size = dos::cvl(image.substr(0, 4));
  const int32_t area_size = dos::cvl(image.substr(4, 4));
  if (slot_size != kShortFormSize && slot_size != kLongFormSize)
    throw BadHandOver("its slot image of " + std::to_string(slot_size) +
                      " bytes is neither the short form's 860 nor the long form's 2142");
  // The negative test must come first, because area_size is converted to unsigned in the sum that
  // follows. The sizes must match exactly, so trailing bytes are refused as well. The message adds
  // in 64 bits, as a huge area_size would overflow 32.
  if (area_size < 0 || image.size() - kHeaderSize != static_cast<size_t>(slot_size) + area_size)
    throw BadHandOver("it holds " + std::to_string(image.size()) + " bytes where its header promises " +
                      std::to_string(int64_t{kHeaderSize} + slot_size + area_size));
  // The walk follows the form that was sent, not the one asked for, since that decides which slots
  // are present.
  const BlockForm sent = slot_size == kShortFormSize ? BlockForm::kShort : BlockForm::kLong;
  SharedBlock block;
  SlotReader reader(image.substr(kHeaderSize, slot_size), image.substr(kHeaderSize + slot_size));
  visit_form(block, sent, reader);
  // Runs before the long part is dropped, so a long image with a bad REP_COUNT is refused even for
  // a short-form program. After a short image the long counts are still 0 and pass.
  check_counts(block);
  if (form == BlockForm::kShort) block.clear_long_part();
  return block;
}

}  // namespace orv
