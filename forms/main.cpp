// FARN0702.EXE on the host: the block received, the program run, the
// hand-over it ends with.
#include "forms/farn.h"
#include "utilities/frame_main.h"
#include "utilities/program_tables.h"

int main() { return orv::frame_main<orv::Farn>(orv::farn_frame()); }
