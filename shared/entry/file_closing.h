// SPCLOSE, the closing of a program's files before it hands over. With
// CLOSE_ALL_FLAG "N" the suite keeps files 50-98 open from program to
// program (file 50 the clerk file, file 98 the executable of the program
// that hands over, which the next one closes at its start): files 1-49 and
// 99 are closed, one by one. Any other value closes every file. Closing a
// number that is not open is no error.
#pragma once

#include "platform/file_table.h"
#include "shared/block/shared_block.h"

namespace orv {

void SPCLOSE(dos::FileTable& files, const SharedBlock& block);

// FREEFILE: the lowest file number that is not open, for a file a routine
// opens and closes again at once. Throws dos::Error(67, too many files)
// when every number is in use.
int free_file_number(const dos::FileTable& files);

}  // namespace orv
