// The program frame that each of the seven programs derives from: the fixed
// start-up order, the text resource of the program's own executable, the
// numbered statements with the common error-handler policy plus the
// program's own cases, and the orderly exit.
//
// Start-up (run()):
//   1. the function-key line hidden when the table says so before arming;
//   2. the handler armed; the key line hidden now when the table says so;
//      then the program's first act (after_arming: WINQ writes its name into
//      CALLER_NAME, TOVY returns at once to a sale without transaction);
//   3. the rights check SPPSPASS with the program's code when the table asks
//      for one (JEBA only with TRANSACTION_RECORD 0); a refusal closes every
//      file and starts ORVANTIS afresh; then the entry tests
//      (after_rights_check: GRAX's and HULV's entry codes);
//   4. file 98 closed (the executable of the program that handed over) and
//      the program's own executable, code + VERSION_SUFFIX + ".EXE", opened
//      as file 98 for byte reading;
//   5. the resource scanned for the table's sections and the messages loaded;
//   6. job(): the program's settings, lists and work, ending in a hand-over.
// Every failure of a statement run through stmt() goes first to the
// program's own cases (own_error_case), then to ErrorPolicy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"
#include "utilities/error_policy.h"
#include "utilities/text_resource.h"

namespace orv {

// When a program hides the function-key label line.
enum class KeyLineHiding { kNotHidden, kBeforeArming, kAfterArming };
// Whether a program checks the user's rights at its start.
enum class RightsCheck { kNone, kAlways, kWhenNoTransaction };

// The per-program differences of the frame.
struct FrameTable {
  std::string code;                    // "KELD"
  BlockForm form = BlockForm::kShort;  // the form of SHARED_BLOCK it holds and hands on
  KeyLineHiding key_line = KeyLineHiding::kNotHidden;
  RightsCheck rights = RightsCheck::kNone;
  std::vector<std::string> sections;   // the resource sections it reads; MESS first
  // The top program ORVANTIS is named by its plain code, without the suffix:
  // its own executable is code + ".EXE" and it writes its plain code into
  // CALLER_NAME.
  bool plain_name = false;
};

// The frame's own statement numbers.
inline constexpr int kOpenOwnExecutableStatement = 10;
inline constexpr int kLoadResourceStatement = 20;
inline constexpr int kHandOverStatement = 30;
// The file that holds the program's own executable.
inline constexpr int kExecutableFile = 98;

class ProgramFrame : private dos::ErrorHandler {
 public:
  ProgramFrame(dos::Machine& machine, SharedBlock& block, FrameTable table);
  ~ProgramFrame() override = default;
  ProgramFrame(const ProgramFrame&) = delete;
  ProgramFrame& operator=(const ProgramFrame&) = delete;

  // Runs the program from its start-up to its end: a hand-over (HandOver
  // thrown), a failure no handler resolved (ProgramFailure), or a return.
  void run();

  const FrameTable& table() const { return table_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const TextResource& resource() const { return resource_; }

 protected:
  // The hooks of the program's driver, empty by default.
  virtual void after_arming() {}
  virtual void after_rights_check() {}
  virtual void job() = 0;
  // The program's own cases of the error handler, tested before the common
  // policy; nullopt passes the failure on to it.
  virtual std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement);

  // Runs op as statement number; true when it completed, false when the
  // handler let the program go on after it.
  bool stmt(int number, dos::StatementBody op) { return statements_.stmt(number, op); }
  // The statements of the program, for library routines that arm a handler
  // of their own for their duration.
  dos::Statements& statements() { return statements_; }

  // Message k of the MESS section ("" outside it).
  const std::string& message(int k) const;
  // A program name: code + VERSION_SUFFIX.
  std::string program_name(std::string_view code) const { return std::string(code) + block_.VERSION_SUFFIX; }
  // This program's own name: its code + VERSION_SUFFIX, or the plain code of
  // a program named without suffix.
  std::string own_name() const { return table_.plain_name ? table_.code : program_name(table_.code); }

  // The orderly exit: row 24 cleared (row 25 too when asked) and the exit
  // text centred on it by FNCENTRE with the cursor shown; CALLER_NAME set to
  // the program's own name unless keep_caller_name; SPCLOSE; CHAIN target,
  // a full program name (use program_name() for a bare code).
  struct Exit {
    std::string text;
    std::string target;
    bool keep_caller_name = false;
    bool clear_row_25 = false;
  };
  [[noreturn]] void orderly_exit(const Exit& exit);
  // The orderly exit's steps before the CHAIN: the exit text on row 24,
  // CALLER_NAME, SPCLOSE.
  void prepare_exit(const Exit& exit);
  // CHAIN name with the block in the program's form, as one statement.
  [[noreturn]] void chain(const std::string& name);
  // Every file closed and ORVANTIS started afresh.
  [[noreturn]] void restart_top_program();

  dos::Machine& machine() { return machine_; }
  SharedBlock& block() { return block_; }
  FieldIo& io() { return io_; }
  ErrorPolicy& error_policy() { return policy_; }

 private:
  dos::Resume on_error(const dos::Error& error, int statement) override;
  void completed(int statement) override;
  bool rights_refused();
  void load_resource();

  dos::Machine& machine_;
  SharedBlock& block_;
  FrameTable table_;
  dos::Statements statements_;
  ErrorPolicy policy_;
  FieldIo io_;
  TextResource resource_;
  std::vector<std::string> messages_;
};

// True when the program file name + ".EXE" is in the current directory and
// is not empty. Creates nothing: a missing file is looked for, not opened.
bool program_file_present(dos::FileTable& files, std::string_view name);

}  // namespace orv
