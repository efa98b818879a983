#include "shared/field_io.h"

#include "platform/keys.h"
#include "shared/hooks.h"

namespace orv {

std::string poll_key(FieldIo& io) {
  std::string key = io.keys.inkey();
  return key == dos::keys::kEsc ? io.block.KEY_F10 : key;
}

bool take_pop_up_key(FieldIo& io, const std::string& key) {
  if (key == io.block.KEY_F6) {
    if (io.dos_shell) io.dos_shell();
  } else if (key == io.block.KEY_F11) {
    DYMEMO();
  } else if (key == io.block.KEY_F12) {
    A();
  } else {
    return false;
  }
  return true;
}

}  // namespace orv
