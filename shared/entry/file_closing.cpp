/*
 * Closes a program's files by number, either all at once or as two ranges around those left open,
 * and finds the lowest unopened number by scanning upward from kFirst.
 */
#include "shared/entry/file_closing.h"

#include "platform/dos_error.h"

namespace orv {

void SPCLOSE(dos::FileTable& files, const SharedBlock& block) {
  if (block.CLOSE_ALL_FLAG != "N") {
    files.close_all();
    return;
  }
  for (int number = 1; number <= 49; ++number) files.close(number);
  files.close(99);
}

int free_file_number(const dos::FileTable& files) {
  for (int number = dos::FileTable::kFirst; number <= dos::FileTable::kLast; ++number) {
    if (!files.is_open(number)) return number;
  }
  throw dos::Error(dos::kTooManyFiles, "no free file number");
}

}  // namespace orv
