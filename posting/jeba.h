// JEBA, the posting program. Started from the point-of-sale menu (or by the
// top program for an unattended run) with no transaction, it shows its
// screen, asks for confirmation (not in an unattended run) and posts every
// unposted transaction of PSBDY, then returns to the menu. Started by the
// sales program with the header record of the sale just made, it posts that
// one transaction in the accounting period without a question and hands the
// sale on to printing (TOVY, under the sales program's name) or straight
// back to the sales program when nothing is to be printed.
//
// A file locked by another station is retried without limit, row 24 saying
// which statement waits. An unattended run whose posting must stop, or that
// leaves transactions unposted, ends with the reason instead of returning
// to the menu, so the scheduler that started it sees a failure.
//
// The ledger updates come in through LedgerPostings: the store's ledgers
// (StoreLedgers) unless a test hands in its own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "posting/posting_loop.h"
#include "utilities/frame.h"

namespace orv {

class Jeba : public ProgramFrame {
 public:
  Jeba(dos::Machine& machine, SharedBlock& block, LedgerPostings* ledgers = nullptr);

  enum Message {
    kBatchText1 = 5,
    kBatchText2 = 6,
    kReturnMessage = 9,
    kWaitMessage1 = 36,
    kWaitMessage2 = 37,
    kNotPostedMessage = 49,
    kStoppedMessage = 50,
  };

  const PostingSettings& settings() const { return settings_; }
  const PostingOutcome& outcome() const { return outcome_; }
  // The cut points of the loop's commits, for tests.
  CommitWatch commit_watch;

 protected:
  void job() override;
  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override;

 private:
  void read_tender_file();
  void read_special_accounts();
  bool batch_screen();
  void run_posting(int period, bool single);
  void report_outcome(bool single);
  [[noreturn]] void exit_program();

  std::unique_ptr<LedgerPostings> own_ledgers_;
  LedgerPostings* ledgers_;
  PostingSettings settings_;
  PostingOutcome outcome_;
};

// The title of the batch screen.
inline constexpr std::string_view kPostingTitle = "Post point of sale transactions";

}  // namespace orv
