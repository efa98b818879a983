// The executable of the frame's test program. Its worth is the file itself:
// a linked program with its text resource appended by the build, which the
// frame's tests open as the program's own executable. Run directly it only
// says what it is.
#include "utilities/test_program/test_program.h"

int main() { return 0; }
