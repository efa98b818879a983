// Where the load image of an executable ends, so that the text resource
// appended behind it can be found. A DOS program file gives its length in its
// header (FNEXELEN); the programs of this system are ELF files, whose image
// ends with the section header table. The resource builder cuts a program
// file back to this length before it appends a fresh resource, and the
// program frame starts its scan right after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

// Bytes an ELF header needs to be read by elf_image_length.
inline constexpr int kElfHeaderSize = 64;

// The length of the ELF image whose header begins header (at least the first
// kElfHeaderSize bytes of the file, fewer for a 32-bit file): the offset of
// the section header table plus its size. nullopt when header is not the
// start of a little-endian ELF file or is too short to tell.
std::optional<int64_t> elf_image_length(std::string_view header);

}  // namespace orv
