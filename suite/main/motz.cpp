/*
 * Starts the report viewer through the same frame_main template.
 */
#include "suite/report_viewer.h"
#include "utilities/frame_main.h"

int main() { return orv::frame_main<orv::ReportViewer>(orv::motz_frame()); }
