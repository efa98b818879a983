#include "platform/host_console.h"

#include "platform/config.h"

namespace dos {

int configured_video_mode(const Config& config) { return config.get("video_mode", "3") == "7" ? 7 : 3; }

HostConsole::HostConsole(const Config& config, HostFileTable& files)
    : screen_(configured_video_mode(config)),
      terminal_(std::make_unique<TerminalScreen>()),
      keys_(terminal_byte_source(0), &screen_),
      shell_(files, &screen_, config) {
  screen_.attach(terminal_.get());
}

HostConsole::~HostConsole() { screen_.present(); }

}  // namespace dos
