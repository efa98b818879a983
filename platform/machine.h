// What a program may touch of the computer, handed to every program and to
// every library routine that needs it. Nothing above platform/ reaches the
// host any other way: the host implementations and the test fakes both come
// bundled in a Machine.
#pragma once

namespace dos {

class FileTable;
class Screen;
class Keyboard;
class Clock;
class Devices;
class CommandInterpreter;
class ProgramControl;

struct Machine {
  FileTable& files;            // numbered files 1..255 (platform/file_table.h)
  Screen& screen;              // 80x25 cells (platform/screen.h)
  Keyboard& keys;              // platform/keyboard.h
  Clock& clock;                // platform/clock.h
  Devices& devices;            // LPT1-4, COM1-4, PRN, "@UPC" (platform/devices.h)
  CommandInterpreter& shell;   // platform/command_interpreter.h
  ProgramControl& control;     // CHAIN / RUN (platform/program_control.h)
};

}  // namespace dos
