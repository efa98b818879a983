/*
 * Pins down the byte image in which one program hands its SharedBlock to the next: two 4-byte
 * lengths (slot part, then string area), the slots, and the texts the slots point to. to_bytes
 * writes the image in the sender's form and from_bytes reads it for the receiver's form, so the
 * round-trip tests send filled_block() through the pair and compare. The refusal tests damage a
 * good image and expect BadHandOver. The last two tests look only at the values
 * default_short_block() supplies.
 */
#include "shared/block/shared_block.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/keys.h"
#include "platform/record.h"

namespace orv {
namespace {

TEST(SharedBlockLayout, FormsMeasureTheirSlotImages) {
  EXPECT_EQ(slot_image_size(BlockForm::kShort), 860);
  EXPECT_EQ(slot_image_size(BlockForm::kLong), 2142);
}

TEST(SharedBlockLayout, VariablesStandAtTheirPositions) {
  // Positions count from 1, which leaves 0 free for an unknown name. COLOUR_MESSAGE at 859 still
  // lies in the 860-byte short part and REP_TABLE at 861 opens the long one; the 4-byte string
  // slot of BANK_ACCOUNTS, 2139 to 2142, ends the long form.
  const std::pair<const char*, int> cases[] = {
      {"VERSION_SUFFIX", 1},   {"COUNTRY_CODE", 9},        {"COLOUR_SCREEN", 21},
      {"FRAME_CHAR_01", 23},   {"KEY_UP", 131},            {"PRINTER_TYPE", 211},
      {"FORM_PRINTERS", 259},  {"WIDE_CONDENSED", 305},    {"CALLER_NAME", 373},
      {"RESERVED_11", 439},    {"DIVISION_TAX_RATE_A", 671}, {"DIVISION_TABLE", 681},
      {"FILE_WAIT_SECONDS", 821}, {"COLOUR_MESSAGE", 859}, {"REP_TABLE", 861},
      {"PARAM_AMOUNT", 2053},  {"TRANSACTION_RECORD", 2107}, {"RESERVED_12", 2129},
      {"BANK_ACCOUNTS", 2139}, {"NO_SUCH_VARIABLE", 0}};
  for (const auto& [name, pos] : cases) EXPECT_EQ(slot_position(name), pos) << name;
}

// A block with every part touched: the default short part, some reserved
// bytes, and a filled long part.
SharedBlock filled_block() {
  SharedBlock b = default_short_block();
  // Neighbouring bytes differ (1, 8, 15 and so on; after 253 the cast wraps 260 to 4), so a copy
  // shifted by one byte would not compare equal.
  for (size_t i = 0; i < b.RESERVED_11.size(); ++i) b.RESERVED_11[i] = static_cast<uint8_t>(i * 7 + 1);
  b.RESERVED_01 = {1, 2, 3, 4};
  b.RESERVED_03 = {0xFF, 0x80};
  b.RESERVED_12 = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  // The explicit length keeps the leading NUL; built from the literal alone, the string would be
  // empty.
  b.FORM_PRINTERS = std::string("\0\x01\x02\xff", 4);
  b.FILE_WAIT_SECONDS = 20;
  b.REP_COUNT = 2;
  b.REP_TABLE[1] = "001JONES";
  b.REP_TABLE[2] = "002SMITH";
  b.TERMS_COUNT = 1;
  b.TERMS_TABLE[1] = " 1NET 30";
  b.TERMS_VALUE_1[1] = 30;
  b.TERMS_VALUE_2[1] = -2;
  b.CARD_COUNT = 1;
  b.CARD_TABLE[1] = "01" + std::string(80, 'C');
  b.PARAM_AMOUNT = 12.34;
  b.GL_POST = "Y";
  b.SALE_TAX_RATE_A = 0.05f;
  b.TRANSACTION_RECORD = 123456;
  b.BANK_ACCOUNTS = "1010001020001Y";
  return b;
}

TEST(SharedBlockHandOver, LongFormProgramsHandOnEverything) {
  const SharedBlock sent = filled_block();
  EXPECT_EQ(from_bytes(to_bytes(sent, BlockForm::kLong), BlockForm::kLong), sent);
}

TEST(SharedBlockHandOver, ShortFormProgramKeepsShortPartAndEmptiesLongPart) {
  const SharedBlock sent = filled_block();
  // A long-form program starts a short-form one, which hands on to a long-form one.
  const SharedBlock in_short = from_bytes(to_bytes(sent, BlockForm::kLong), BlockForm::kShort);
  // The header now names the short form, which tells the long-form reader below that no long part
  // follows.
  const std::string image = to_bytes(in_short, BlockForm::kShort);
  EXPECT_EQ(dos::cvl(image.substr(0, 4)), 860);
  const SharedBlock in_long = from_bytes(image, BlockForm::kLong);

  SharedBlock expected = sent;
  expected.clear_long_part();
  EXPECT_EQ(in_long, expected);
  // These checks name their values outright, so they hold without leaning on clear_long_part as
  // the whole-block comparison does.
  EXPECT_EQ(in_long.RESERVED_11, sent.RESERVED_11);
  EXPECT_EQ(in_long.TRANSACTION_RECORD, 0);
  EXPECT_EQ(in_long.REP_COUNT, 0);
  EXPECT_EQ(in_long.REP_TABLE[1], "");
  EXPECT_EQ(in_long.TERMS_VALUE_1[1], 0);
  EXPECT_EQ(in_long.GL_POST, "");
  EXPECT_EQ(in_long.PARAM_AMOUNT, 0.0);
}

TEST(SharedBlockHandOver, ReservedBytesTravelUnchangedInTheImage) {
  const SharedBlock sent = filled_block();
  const std::string image = to_bytes(sent, BlockForm::kShort);
  // The 8 header bytes come first and positions count from 1: 8 + 439 - 1 puts the first reserved
  // byte at index 446.
  const int at = 8 + slot_position("RESERVED_11") - 1;
  for (size_t i = 0; i < sent.RESERVED_11.size(); ++i)
    EXPECT_EQ(static_cast<uint8_t>(image[at + i]), sent.RESERVED_11[i]) << i;
}

TEST(SharedBlockHandOver, StringSlotHoldsLengthAndOffset) {
  // Starting from an empty block makes these two texts the whole string area, so their offsets can
  // be predicted: 0, then 4 after the four characters of the first.
  SharedBlock b;
  b.VERSION_SUFFIX = "0702";
  b.COUNTRY_CODE = "U";
  const std::string image = to_bytes(b, BlockForm::kShort);
  EXPECT_EQ(dos::cvi(image.substr(8, 2)), 4);  // VERSION_SUFFIX: length 4 at offset 0
  EXPECT_EQ(dos::cvi(image.substr(10, 2)), 0);
  EXPECT_EQ(dos::cvi(image.substr(16, 2)), 1);  // COUNTRY_CODE: length 1 at offset 4
  EXPECT_EQ(dos::cvi(image.substr(18, 2)), 4);
  EXPECT_EQ(image.substr(8 + 860), "0702U");
}

TEST(SharedBlockHandOver, TextsBeyondWhatASlotAddressesAreRefused) {
  SharedBlock b;
  // Either text alone would fit a 2-byte length, but together they take 80000 bytes, more than a
  // 2-byte offset can reach.
  b.COMPANY_NAME = std::string(40000, 'A');
  b.USER_NAME = std::string(40000, 'B');
  EXPECT_THROW(to_bytes(b, BlockForm::kShort), std::length_error);
}

// Sets a 2-byte integer of the slot image at the 1-based position of name.
std::string with_integer(std::string image, const char* name, int16_t value, int element = 0) {
  // Two bytes replace two bytes, so the image keeps its size and the header stays true; only the
  // value itself can cause a refusal.
  image.replace(8 + slot_position(name) - 1 + 2 * element, 2, dos::mki(value));
  return image;
}

TEST(SharedBlockHandOver, MalformedImagesAreRefused) {
  const std::string good = to_bytes(filled_block(), BlockForm::kLong);
  std::string wrong_form = good;
  // The lengths no longer add up to the image size either, so the expected message also requires
  // the form to be judged before the total.
  wrong_form.replace(0, 4, dos::mkl(861));
  std::string outside = good;  // CALLER_NAME's text runs past the string area
  // The slot holds the length first, so the extra 2 steps over it to the offset.
  outside.replace(8 + slot_position("CALLER_NAME") - 1 + 2, 2, dos::mki(-1));
  const std::pair<std::string, std::string> cases[] = {
      {"", "fewer than its header"},
      {good.substr(0, 7), "fewer than its header"},
      {good.substr(0, 500), "header promises"},
      {good.substr(0, good.size() - 1), "header promises"},
      {good + "x", "header promises"},
      {wrong_form, "neither the short form's 860"},
      {outside, "CALLER_NAME lies outside the string area"},
      {with_integer(good, "DIVISION_COUNT", 35), "DIVISION_COUNT is 35"},
      {with_integer(good, "DIVISION_COUNT", -1), "DIVISION_COUNT is -1"},
      {with_integer(good, "REP_COUNT", 101), "REP_COUNT is 101"},
      {with_integer(good, "TERMS_COUNT", 34), "TERMS_COUNT is 34"},
      {with_integer(good, "TYPE_COUNT", 101), "TYPE_COUNT is 101"},
      {with_integer(good, "CARD_COUNT", 6), "CARD_COUNT is 6"},
      {with_integer(good, "TENDER_COUNT", 16), "TENDER_COUNT is 16"},
  };
  for (const auto& [image, message] : cases) {
    try {
      from_bytes(image, BlockForm::kLong);
      // Reaching this line means the image was read without complaint. The failure is not fatal,
      // so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const BadHandOver& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // The limit is the size of the table and not the number of filled entries: 34 passes although
  // the block holds one division, and 35 is refused above.
  EXPECT_NO_THROW(from_bytes(with_integer(good, "DIVISION_COUNT", 34), BlockForm::kLong));
}

// Random images, truncations and byte flips of a good image: each is either
// read or refused with BadHandOver, never read past (the sanitized build
// checks that).
TEST(SharedBlockHandOver, FuzzedImagesAreReadOrRefused) {
  // The fixed seed repeats the same images on every run, so a failure can be reproduced.
  std::mt19937 random(4711);
  const std::string good = to_bytes(filled_block(), BlockForm::kLong);
  // Only BadHandOver is swallowed; another exception type would leave the lambda and fail the
  // test.
  auto try_read = [](const std::string& image) {
    for (BlockForm form : {BlockForm::kShort, BlockForm::kLong}) {
      try {
        from_bytes(image, form);
      } catch (const BadHandOver&) {
      }
    }
  };
  // The step grows with n: every length up to 16 is tried, then 18, 20 and so on in widening gaps,
  // so the header is covered densely and the long tail cheaply.
  for (size_t n = 0; n <= good.size(); n += 1 + n / 16) try_read(good.substr(0, n));
  for (int round = 0; round < 2000; ++round) {
    std::string image = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) image[random() % image.size()] = static_cast<char>(random());
    try_read(image);
  }
  for (int round = 0; round < 300; ++round) {
    std::string image(random() % 3000, '\0');
    for (char& c : image) c = static_cast<char>(random());
    // Even rounds get a header that agrees with the image size, so that reading can get past the
    // first checks; odd rounds keep random lengths. An image shorter than its slots gets a
    // negative string length: 100 bytes in the short form give 100 - 8 - 860 = -768.
    if (image.size() >= 8 && round % 2 == 0) {
      const int32_t slots = round % 4 == 0 ? 860 : 2142;
      image.replace(0, 8, dos::mkl(slots) + dos::mkl(static_cast<int32_t>(image.size()) - 8 - slots));
    }
    try_read(image);
  }
}

TEST(DefaultShortBlock, KeyStringsAreTheKeyboardsOwn) {
  const SharedBlock b = default_short_block();
  EXPECT_EQ(b.KEY_UP, dos::keys::kUp);
  EXPECT_EQ(b.KEY_DOWN, dos::keys::kDown);
  EXPECT_EQ(b.KEY_PGDN, dos::keys::kPgDn);
  EXPECT_EQ(b.KEY_DEL, dos::keys::kDel);
  // These keys are a NUL followed by a second character, so the length must be given or the string
  // would end at the NUL.
  EXPECT_EQ(b.KEY_F1, std::string("\0;", 2));
  EXPECT_EQ(b.KEY_F10, std::string("\0D", 2));
  EXPECT_EQ(b.KEY_F11, std::string("\0\x85", 2));
  EXPECT_EQ(b.KEY_F12, dos::keys::function_key(12));
}

TEST(DefaultShortBlock, HoldsAPlausibleInstallation) {
  const SharedBlock b = default_short_block();
  EXPECT_EQ(b.VERSION_SUFFIX, "0702");
  EXPECT_EQ(b.FRAME_CHAR_01, "\xC9");
  // One leading character and twelve 6-character yymmdd period ends make 73. The end of period i
  // starts at index 1 + 6 * (i - 1): 7 for the second, 67 for the twelfth.
  EXPECT_EQ(b.FISCAL_THIS_YEAR.size(), 73u);
  EXPECT_EQ(b.FISCAL_THIS_YEAR.substr(7, 6), "940228");
  EXPECT_EQ(b.FISCAL_THIS_YEAR.substr(67, 6), "941231");
  EXPECT_EQ(b.DIVISION_COUNT, 1);
  EXPECT_EQ(b.DIVISION_TABLE[1].size(), 73u);
  EXPECT_EQ(b.DIVISION_TABLE[1].substr(0, 2), "01");
  // Tax rates are percentages, as the division records store them.
  EXPECT_FLOAT_EQ(dos::cvs(b.DIVISION_TABLE[1].substr(31, 4)), 7.0f);
  EXPECT_FLOAT_EQ(dos::cvs(b.DIVISION_TABLE[1].substr(35, 4)), 8.0f);
  // The separate rate variables must agree with the rates packed into entry 1 of the table.
  EXPECT_FLOAT_EQ(b.DIVISION_TAX_RATE_A, 7.0f);
  EXPECT_FLOAT_EQ(b.DIVISION_TAX_RATE_B, 8.0f);
}

}  // namespace
}  // namespace orv
