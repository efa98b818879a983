#include "platform/host_machine.h"

#include <unistd.h>

#include <iostream>

#include "platform/dos_error.h"
#include "platform/terminal_screen.h"

namespace dos {

namespace {

std::string or_program_directory(std::string dir) { return dir.empty() ? program_directory() : dir; }

// The settings as read, refused at start where a setting cannot work: the
// key of the stored clerk passwords is 4 characters, or no stored password
// could be read. The message names the setting but never shows its value.
Config checked(Config config) {
  if (config.has("PASSWORD_KEY") && config.get("PASSWORD_KEY").size() != 4)
    throw Error(kIllegalFunctionCall, "the setting PASSWORD_KEY of ORVANTIS.CFG must be 4 characters long");
  return config;
}

}  // namespace

HostMachine::HostMachine(std::string program_dir)
    : program_dir_(or_program_directory(std::move(program_dir))),
      config_(checked(Config::load(program_dir_ + "/ORVANTIS.CFG"))),
      devices_(config_, program_dir_),
      files_(Drives::from_config(config_, program_dir_), devices_),
      console_(std::make_unique<HostConsole>(config_, files_)),
      keys_(console_->keyboard(), [this] { devices_.flush_held_output(); }),
      shell_(console_->shell(), [this] { devices_.flush_held_output(); }),
      control_(files_),
      machine_{files_, console_->screen(), keys_, clock_, devices_, shell_, control_} {
  files_.use_lock_presence_maps(config_.get("lock_map", "on") != "off");
  files_.set_console([this](std::string_view text) {
    if (console_) console_->screen().print(text);
  });
}

int HostMachine::run(ProgramMainOptions options, const std::function<void(const Arrival&)>& program) {
  options.setting_problems = config_.problems() + files_.drives().problems() + devices_.problems();
  options.before_exec = [this] { console_->hand_over_to_next_program(); };
  options.after_failed_exec = [this] { console_->take_terminal_back(); };
  if (!options.show) {
    options.show = [this](const std::string& report) {
      // The terminal goes back to the user first, so the report stays
      // visible after the program has ended.
      console_.reset();
      std::cerr << report << std::endl;
    };
  }
  return program_main(files_, options, program);
}

int run_on_host(const ProgramMainOptions& options,
                const std::function<void(Machine&, const Arrival&)>& program) {
  std::unique_ptr<HostMachine> host;
  try {
    host = std::make_unique<HostMachine>();
  } catch (const Error& e) {
    TerminalScreen::give_back_handed_on_terminal();
    std::cerr << options.program_name << " cannot start: " << e.what() << std::endl;
    return 5;
  }
  return host->run(options, [&](const Arrival& arrival) { program(host->machine(), arrival); });
}

}  // namespace dos
