/*
 * Hands the menu class and its frame table to frame_main.
 */
#include "suite/pos_menu.h"
#include "utilities/frame_main.h"

int main() { return orv::frame_main<orv::PosMenu>(orv::menu_frame()); }
