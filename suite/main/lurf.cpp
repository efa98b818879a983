/*
 * Runs the sales program in the common frame, returning its exit status.
 */
#include "suite/sales_program.h"
#include "utilities/frame_main.h"

int main() { return orv::frame_main<orv::SalesProgram>(orv::lurf_frame()); }
