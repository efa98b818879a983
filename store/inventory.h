// Which inventory a transaction's lines are found in, and the search that
// finds a product there. A transaction's lines are products of the
// INDEX<loc> / INVENT<loc> pair of one location: the shared one of
// INVENTORY_OPTIONS when the stores share their inventory, else the
// transaction's own division. A location names a file only as two letters,
// digits or blanks, so a damaged code in a settings record or a transaction
// never becomes part of a file name: its lines find no product.
//
// The search looks a product code up in run A of the open index file and,
// when run A does not hold it, in run B (search_runs), the way every
// program that prices or totals a line finds its product; the path each
// code's search took is remembered for its next look-up (ProductProbePaths),
// which gives the same answers sooner. Read failures
// reach the caller as dos::Error; a retry of the whole search is safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/block/shared_block.h"
#include "shared/index/record_layout.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"

namespace orv {

// True for a location of exactly two letters, digits or blanks.
bool location_names_a_file(std::string_view loc);


// The location of a transaction's lines: INVENTORY_OPTIONS columns 3-4 when
// SHARED_INVENTORY_FLAG is "Y", else the header's HDR_DIVISION.
std::string inventory_location(const SharedBlock& block, const dos::Record& header);

// Finds products in an open product index (file index_file) whose runs hold
// run_a and run_b entries.
class ProductSearch {
 public:
  ProductSearch(dos::FileTable& files, int index_file, int16_t run_a, int16_t run_b)
      : files_(files), runs_(index_file, run_a, run_b) {}

  // The INVENT record of product, 0 when neither run holds it. A blank code
  // is no product.
  int16_t find(std::string_view product) {
    if (is_blank(product)) return 0;
    const RunsFound found = search_product_runs(files_, runs_, product, &paths_);  // search_runs of INDEX
    return found.found == 0 ? int16_t{0} : static_cast<int16_t>(found.pointer);
  }

 private:
  dos::FileTable& files_;
  ProductRuns runs_;
  ProductProbePaths paths_;
};

// The tax code and unit factor (invent::unit_factor) of INVENT record
// `record` of the open product master file_no, when the file holds it whole;
// false, both left as they were, when it does not. Where the table shows
// the record in place (FileTable::look_at_record_in_place) in a file opened
// with INVENT's record length, its two fields are read there and nothing is
// copied, the position and EOF left as GET leaves them; every other case is
// GET of the held record into buffer, as before, the fields taken from it.
inline bool read_product_terms(dos::FileTable& files, int file_no, int64_t record, dos::Record& buffer,
                               char& tax_code, double& unit_factor) {
  bool page_gone = false;
  if (files.record_length(file_no) == invent::kRecordLength) {
    char code = 0;
    double factor = 0;
    const auto look = [&](const char* bytes) -> int64_t {
      code = bytes[invent::PRODUCT_TAX_CODE.pos - 1];
      factor = dos::record_detail::get_le<double>(bytes + invent::UNIT_FACTOR.pos - 1);
      return record;
    };
    if (files.look_at_record_in_place(file_no, record, look, &page_gone)) {
      tax_code = code;
      unit_factor = FNMAX(factor, 1);
      return true;
    }
  }
  // A page of the record found gone: the file was cut short under a record
  // the table knew it held, which get_held takes as held, read as the file
  // now has it.
  if (page_gone) files.get(file_no, record, buffer);
  else if (!files.get_held(file_no, record, buffer)) return false;
  const std::string_view code = invent::PRODUCT_TAX_CODE.view(buffer);
  tax_code = code.empty() ? ' ' : code[0];
  unit_factor = invent::unit_factor(buffer);
  return true;
}

}  // namespace orv
