/*
 * Runs the form set-up dialogue on a test machine and compares the screen and the saved records
 * with golden files. job() queues the answers before it starts the dialogue that consumes them;
 * sysparam() and layout_dump() then read back what reached SYSPARAM.RND. Receipt records start at
 * 130 and invoice records at 150, so a test can tell one form's records from the other's.
 */
#include "forms/standard_layout.h"

#include <gtest/gtest.h>

#include "forms/forms_test_support.h"
#include "tests/support/golden.h"
#include "tools/dump/dump.h"

namespace orv::forms {
namespace {

class StandardLayoutTest : public ::testing::Test {
 protected:
  void job(Form form, const char* keys) {
    f.m.keys.type(keys);
    standard_form_job(f.io, f.statements, f.m.files, f.resource, f.messages, form);
  }
  std::string sysparam() const { return f.m.folder.read("SYSPARAM.RND"); }
  // The dump lines of the form's nine records.
  std::string layout_dump(int first) const {
    const std::string out = dump::dump_file("SYSPARAM.RND", sysparam());
    // The colon ends the number, so a search for record 13 cannot stop at record 130. With first =
    // 130 the slice covers records 130 to 138, or runs to the end if 139 is absent.
    const size_t from = out.find("-- record " + std::to_string(first) + ":");
    const size_t to = out.find("-- record " + std::to_string(first + 9) + ":");
    return from == std::string::npos ? "" : out.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }

  test::FarnMachine f;
};

TEST_F(StandardLayoutTest, NamesAndLengthsComeFromTheResource) {
  const FormLayout r = load_standard_layout(f.resource, f.messages, Form::kReceipt);
  EXPECT_EQ(r.heading[0].name, "Company Name             ");
  EXPECT_EQ(r.heading[27].name, "General Message 2        ");
  EXPECT_EQ(r.heading[15].length, 23);
  EXPECT_EQ(r.detail[1].name, "Product Description      ");
  EXPECT_EQ(r.payment[4].length, 10);
  EXPECT_EQ(r.first_page_count + r.second_page_count, 28);
  EXPECT_EQ(r.heading_row_offset, 6);
  EXPECT_EQ(r.detail_row_offset, 5);
  EXPECT_EQ(r.form_type, 4);
  EXPECT_EQ(r.form_word, "Receipt ");
  const FormLayout i = load_standard_layout(f.resource, f.messages, Form::kInvoice);
  EXPECT_EQ(i.offset, 20);
  EXPECT_EQ(i.other_offset, 0);
  EXPECT_EQ(i.form_type, 1);
  EXPECT_EQ(i.form_word_lower, "invoice ");
  FormLayout forty = r;
  apply_forty_column_layout(f.resource, forty);
  for (size_t k = 0; k < 28; ++k) EXPECT_EQ(forty.heading[k].name, r.heading[k].name);
  EXPECT_EQ(forty.heading[12].column, 33);
}

TEST_F(StandardLayoutTest, SetUpScreen) {
  f.m.keys.type("nn");
  FormLayout l = load_standard_layout(f.resource, f.messages, Form::kReceipt);
  EXPECT_FALSE(set_up_standard_form(f.io, f.resource, f.messages, l));
  orv::test::expect_golden("farn_standard_receipt_setup.txt", f.m.screen_text());
}

TEST_F(StandardLayoutTest, SavedStandardLayoutsDumpAsTheResourceGivesThem) {
  // The first key picks the forty column layout (y) or the standard one (n); the second accepts
  // the set-up, the third the save.
  const struct {
    const char* golden;
    Form form;
    const char* keys;
    int first;
  } cases[] = {
      {"farn_standard_receipt_records.txt", Form::kReceipt, "nyy", 130},
      {"farn_forty_column_receipt_records.txt", Form::kReceipt, "yyy", 130},
      {"farn_standard_invoice_records.txt", Form::kInvoice, "nyy", 150},
  };
  for (const auto& c : cases) {
    // The cases share one machine and the second overwrites the first's records, so each dump is
    // compared before the next job runs.
    job(c.form, c.keys);
    SCOPED_TRACE(c.golden);
    orv::test::expect_golden(c.golden, layout_dump(c.first));
  }
}

TEST_F(StandardLayoutTest, StandardInvoiceIsWrittenWithoutAnEarlierAmount) {
  FormLayout stored = load_standard_layout(f.resource, f.messages, Form::kInvoice);
  stored.AUTO_PRINT_AMOUNT = 500.0;
  ASSERT_TRUE(save_form_layout(f.statements, f.m.files, f.block, stored));
  job(Form::kReceipt, "nyy");
  // Records are 73 bytes, numbered from 1: record 130 starts at byte 129 * 73 = 9417, and nine
  // take 657 bytes.
  const std::string receipt = sysparam().substr(129 * 73, 9 * 73);
  FormLayout loaded = empty_layout(Form::kInvoice, "Receipt ", "Invoice ");
  load_form_layout(f.statements, f.m.files, f.block, 5, loaded);
  // Confirms that the 500 is still on file; otherwise the golden comparison below could pass with
  // no earlier amount to replace.
  ASSERT_EQ(loaded.AUTO_PRINT_AMOUNT, 500.0);
  job(Form::kInvoice, "nyy");
  orv::test::expect_golden("farn_standard_invoice_records.txt", layout_dump(150));
  EXPECT_EQ(sysparam().substr(129 * 73, 9 * 73), receipt);
}

TEST_F(StandardLayoutTest, DeclinedSetUpOrSaveLeavesTheFileAsItWas) {
  job(Form::kReceipt, "nyy");
  const std::string before = sysparam();
  for (const char* keys : {"yn", "nn", "yyn", "nyn"}) {
    job(Form::kInvoice, keys);
    EXPECT_EQ(sysparam(), before) << keys;
    // No key may be left over: the job has to read up to the refusal, which is the second key in
    // yn and nn and the third in yyn and nyn.
    EXPECT_EQ(f.m.keys.keys_left(), 0u) << keys;
  }
}

}  // namespace
}  // namespace orv::forms
