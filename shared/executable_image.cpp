#include "shared/executable_image.h"

namespace orv {

namespace {

uint64_t little_endian(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<int64_t> elf_image_length(std::string_view header) {
  constexpr std::string_view kMagic = "\x7f" "ELF";
  if (header.size() < 20 || header.substr(0, 4) != kMagic) return std::nullopt;
  const char elf_class = header[4];   // 1 = 32-bit, 2 = 64-bit
  const char byte_order = header[5];  // 1 = little-endian
  if (byte_order != 1) return std::nullopt;
  // Offsets of e_shoff, e_shentsize and e_shnum in the two classes.
  if (elf_class == 2 && header.size() >= 64) {
    return static_cast<int64_t>(little_endian(header, 0x28, 8) +
                                little_endian(header, 0x3A, 2) * little_endian(header, 0x3C, 2));
  }
  if (elf_class == 1 && header.size() >= 52) {
    return static_cast<int64_t>(little_endian(header, 0x20, 4) +
                                little_endian(header, 0x2E, 2) * little_endian(header, 0x30, 2));
  }
  return std::nullopt;
}

}  // namespace orv
