#include "shared/field_io.h"

#include "platform/keys.h"

namespace orv {

std::string poll_key(FieldIo& io) {
  std::string key = io.keys.inkey();
  return key == dos::keys::kEsc ? io.block.KEY_F10 : key;
}

}  // namespace orv
