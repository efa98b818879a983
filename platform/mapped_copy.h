// Reading out of a memory map of a file that other programs may shorten.
// A map reads the page cache with no system call, but a page past the file's
// end, after someone else truncated the file, is not there: the host answers
// the read with a SIGBUS that would end the program. copy_from_mapping
// catches exactly that fault (on this thread, inside this copy) and reports
// it, so the file table can look at the file's new length and read on.
// Every other SIGBUS keeps its usual effect.
#pragma once

#include <cstddef>

namespace dos {

// Copies count bytes from a mapped file to out. False when a page of the
// source was gone (the file was shortened under the map): out then holds
// zero bytes for it, and the map holds a page of zeros where the file's page
// was, so it must be mapped again before it is read from once more.
bool copy_from_mapping(char* out, const char* from, size_t count);

}  // namespace dos
