#include "shared/file_closing.h"

namespace orv {

void SPCLOSE(dos::FileTable& files, const SharedBlock& block) {
  if (block.CLOSE_ALL_FLAG != "N") {
    files.close_all();
    return;
  }
  for (int number = 1; number <= 49; ++number) files.close(number);
  files.close(99);
}

}  // namespace orv
