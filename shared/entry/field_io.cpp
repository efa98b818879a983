#include "shared/entry/field_io.h"

#include "platform/keys.h"
#include "shared/entry/hooks.h"

namespace orv {

namespace {

std::string esc_as_f10(FieldIo& io, std::string key) { return key == dos::keys::kEsc ? io.block.KEY_F10 : key; }

}  // namespace

std::string wait_key(FieldIo& io) { return esc_as_f10(io, io.keys.read_key()); }

std::string poll_key(FieldIo& io) { return esc_as_f10(io, io.keys.inkey()); }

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
