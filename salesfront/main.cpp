// WINQ0702.EXE on the host: the block received, the program run, the
// hand-over it ends with.
#include "salesfront/winq.h"
#include "utilities/frame_main.h"
#include "utilities/program_tables.h"

int main() { return orv::frame_main<orv::Winq>(orv::winq_frame()); }
