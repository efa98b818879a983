// ORVANTIS, the stand-in of the suite's top program: the sign-on of a clerk
// against the clerk file SYSPASWD (the clerk's code, then the password typed
// masked, checked through its stored form with the installation's
// PASSWORD_KEY; three wrong tries end the sign-on), the filling of the short
// block from the installation (installation.h), the division table of
// SYSPARAM and the clerk, with SYSPASWD left open as file 50 for the
// programs after it, and the hand-over to the point-of-sale menu. Started
// for an unattended run (RUN_MODE "AUTO" on its command line) it signs on
// the installation's auto_clerk without a password and hands over to JEBA
// for a batch posting, leaving "ORVANTIS" in CALLER_NAME.
//
// What the clerk types as the password is never shown (one "*" a
// character), never written to a file or the block, and is forgotten once
// it has been compared.
//
// Resource: see resources/ORVANTIS.res.txt for the messages by number.
#pragma once

#include <optional>
#include <string>

#include "suite/installation.h"
#include "suite/stand_in.h"

namespace orv {

FrameTable orvantis_frame();

// The file the clerk file is kept open as for the programs that follow.
inline constexpr int kClerkFile = 50;

// A clerk of SYSPASWD as the sign-on reads it.
struct Clerk {
  std::string code, name, level, stored_password;
};

// The clerk whose sign-on code is code (compared without trailing blanks,
// in upper case), from the open clerk file; nullopt when there is none.
std::optional<Clerk> find_clerk(dos::FileTable& files, int file_no, const std::string& code);

// Whether typed is the clerk's password: the stored form decoded with key,
// compared with typed padded to 8 characters. A stored form that does not
// decode matches nothing.
bool password_matches(const Clerk& clerk, const std::string& typed, const std::string& key);

class TopProgram : public StandIn {
 public:
  // unattended: started with RUN_MODE "AUTO" on the command line.
  TopProgram(dos::Machine& machine, SharedBlock& block, Installation installation, std::string password_key,
             bool unattended)
      : StandIn(machine, block, orvantis_frame()),
        installation_(std::move(installation)),
        password_key_(std::move(password_key)),
        unattended_(unattended) {}

 protected:
  void job() override;

 private:
  static constexpr int kTries = 3;
  void open_clerk_file();
  void draw_sign_on();
  // The clerk signed on, or nullopt when the clerk left or the tries ran out.
  std::optional<Clerk> sign_on();
  // Reads a password of up to 8 characters, showing "*" for each; false
  // when the clerk left with Esc.
  bool read_password(int row, int column, std::string& typed);
  void fill_user(const Clerk& clerk);
  void fill_division();
  // ACCOUNTING_DATE and the fiscal calendar; false when no date was had.
  bool fill_dates();

  Installation installation_;
  std::string password_key_;
  bool unattended_;
};

// True when the command line asks for an unattended run: an argument "AUTO"
// or "RUN_MODE=AUTO" (in any case).
bool unattended_run_asked(int argc, const char* const* argv);

}  // namespace orv
