// Record layouts of the receivables module's customer terms file ARTERM
// (22-byte records) and customer types file ARTYPE (42-byte records), which
// the sales front end reads into the sale lists. The receivables set-up
// writes both; this system only reads them. Record 1 holds the number of
// entries n, entry i stands in record i + 1; numbers are 2-byte signed
// integers, least significant byte first, texts blank-padded. Bytes no field
// names belong to the receivables module and are never written here.
#pragma once

#include "shared/index/record_layout.h"

namespace orv {

namespace arterm {

inline constexpr int kRecordLength = 22;

// Record 1.
inline constexpr Int16Field TERMS_RECORD_COUNT{"TERMS_RECORD_COUNT", 1};
// Records 2 .. n + 1; bytes 13-18 are not read.
inline constexpr TextField TERMS_DESCRIPTION{"TERMS_DESCRIPTION", 1, 12};
inline constexpr Int16Field TERMS_VALUE_1{"TERMS_VALUE_1", 19};
inline constexpr Int16Field TERMS_VALUE_2{"TERMS_VALUE_2", 21};

inline constexpr FieldSpec kCountFields[] = {TERMS_RECORD_COUNT};
inline constexpr FieldSpec kTermFields[] = {TERMS_DESCRIPTION, TERMS_VALUE_1, TERMS_VALUE_2};
inline constexpr RecordLayout kCount{"ARTERM count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kTerm{"ARTERM terms record", kRecordLength, kTermFields};

}  // namespace arterm

namespace artype {

inline constexpr int kRecordLength = 42;

// Record 1.
inline constexpr Int16Field TYPE_RECORD_COUNT{"TYPE_RECORD_COUNT", 1};
// Records 2 .. n + 1; bytes 13-42 are not read.
inline constexpr TextField TYPE_DESCRIPTION{"TYPE_DESCRIPTION", 1, 12};

inline constexpr FieldSpec kCountFields[] = {TYPE_RECORD_COUNT};
inline constexpr FieldSpec kTypeFields[] = {TYPE_DESCRIPTION};
inline constexpr RecordLayout kCount{"ARTYPE count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kType{"ARTYPE type record", kRecordLength, kTypeFields};

}  // namespace artype

}  // namespace orv
