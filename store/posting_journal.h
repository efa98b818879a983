// POSTJRNL, the posting journal of the data directory: the plan of the one
// transaction being posted, written and kept on disk before any of its
// records reaches its file, so that a posting cut off at any point is
// finished by the next run (or dropped, when the plan never was complete).
// A binary file, all numbers little-endian:
//
//   journal head (64 bytes)
//     1-8    JOURNAL_MARK            "POSTJRNL"
//     9-12   JOURNAL_HEADER_RECORD   4-byte integer: the PSBDY record of the header
//     13-18  JOURNAL_INVOICE_NO      the header's invoice number, as stored
//     19-24  JOURNAL_DATE            the header's date (yymmdd)
//     25     JOURNAL_TYPE            the header's transaction type
//     26-29  JOURNAL_ENTRY_COUNT     4-byte integer: the entries that follow
//     30-64  blanks
//   each entry: entry head (20 bytes), then the old image and the new image,
//   ENTRY_RECORD_LENGTH bytes each
//     1-12   ENTRY_FILE              the data file's name as FNDATFIL takes it
//     13-14  ENTRY_RECORD_LENGTH     2-byte integer
//     15-18  ENTRY_RECORD            4-byte integer: the record number
//     19-20  blanks
//   CHECK_SUM (4 bytes): FNV-1a of every byte before it
//   COMMIT_MARK (8 bytes): "COMMITTD", written only once all of the above is
//   on the disk; zero bytes over it take the commit back.
//
// Written and read only by posting, under the PSBDY lock. A journal that
// ends early, fails its check sum or lacks its commit mark is no plan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/index/record_layout.h"

namespace dos {
class FileTable;
}

namespace orv {

namespace postjrnl {

inline constexpr std::string_view kName = "POSTJRNL";
inline constexpr int kHeadLength = 64;
inline constexpr int kEntryHeadLength = 20;
inline constexpr std::string_view kMark = "POSTJRNL";
inline constexpr std::string_view kCommitMark = "COMMITTD";

inline constexpr TextField JOURNAL_MARK{"JOURNAL_MARK", 1, 8};
inline constexpr LongField JOURNAL_HEADER_RECORD{"JOURNAL_HEADER_RECORD", 9};
inline constexpr TextField JOURNAL_INVOICE_NO{"JOURNAL_INVOICE_NO", 13, 6};
inline constexpr TextField JOURNAL_DATE{"JOURNAL_DATE", 19, 6};
inline constexpr TextField JOURNAL_TYPE{"JOURNAL_TYPE", 25, 1};
inline constexpr LongField JOURNAL_ENTRY_COUNT{"JOURNAL_ENTRY_COUNT", 26};

inline constexpr TextField ENTRY_FILE{"ENTRY_FILE", 1, 12};
inline constexpr Int16Field ENTRY_RECORD_LENGTH{"ENTRY_RECORD_LENGTH", 13};
inline constexpr LongField ENTRY_RECORD{"ENTRY_RECORD", 15};

inline constexpr FieldSpec kHeadFields[] = {JOURNAL_MARK, JOURNAL_HEADER_RECORD, JOURNAL_INVOICE_NO,
                                            JOURNAL_DATE, JOURNAL_TYPE, JOURNAL_ENTRY_COUNT};
inline constexpr FieldSpec kEntryHeadFields[] = {ENTRY_FILE, ENTRY_RECORD_LENGTH, ENTRY_RECORD};
inline constexpr RecordLayout kHead{"POSTJRNL journal head", kHeadLength, kHeadFields};
inline constexpr RecordLayout kEntryHead{"POSTJRNL entry head", kEntryHeadLength, kEntryHeadFields};

// One record of the plan: where it is, what it held when it was read and
// what it is to hold.
struct Entry {
  std::string file;  // "GLBKET05", as FNDATFIL takes it
  int record_length = 0;
  int32_t record = 0;
  std::string old_image, new_image;  // record_length bytes each
};

// The plan of one transaction: its header (found again by its record, or by
// invoice, date and type) and the records it changes, in the order written.
struct Plan {
  int32_t header_record = 0;
  std::string invoice_no, date;
  char type = ' ';
  std::vector<Entry> entries;
};

// The journal's bytes up to and with its check sum, without the commit mark.
std::string encode(const Plan& plan);

enum class State {
  kEmpty,        // no journal, or one taken back
  kIncomplete,   // a plan cut off before its commit mark: dropped
  kCommitted,    // a whole plan with its commit mark: to be finished
};
struct Reading {
  State state = State::kEmpty;
  Plan plan;
};
// What the journal's bytes hold. Never throws: bytes that are no whole plan
// are kIncomplete (any bytes at all) or kEmpty (none, or all zero).
Reading decode(std::string_view bytes);

// FNV-1a over bytes, the check sum of the journal.
uint32_t check_sum(std::string_view bytes);

}  // namespace postjrnl

}  // namespace orv
