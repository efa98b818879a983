// KELD on the test machine for its tests: the built executable as
// KELD0702.EXE in the current directory beside stand-ins of the programs it
// hands over to, a store written into the same folder (drive C, the data
// directory of the default block), the texts rows 24 and 25 showed while keys were
// awaited. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/program_control.h"
#include "store/system_layouts.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "utilities/keld/keld.h"

namespace orv::test {

class KeldHarness {
 public:
  KeldHarness() {
    tm.keys.set_poll_limit(1000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "WINQ0702.EXE", "VOSK0702.EXE", "FARN0702.EXE",
                             "DUML0702.EXE", "FENX0702.EXE", "JOLQ0702.EXE", "HABZ0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("KELD0702.EXE", ORV_KELD_PROGRAM);
    block.CALLER_NAME = "MENU0702";
    block.ACCOUNTING_DATE = "961206";
    watch_bottom_rows();
  }

  // Rows 24 and 25 noted at every key awaited (a test's own hook replaces it).
  void watch_bottom_rows() {
    tm.keys.on_read([this] { note_bottom_rows(); });
  }
  void note_bottom_rows() {
    for (int r : {24, 25}) {
      const std::string row = trimmed(tm.row_text(r));
      if (!row.empty() && (bottom_rows.empty() || bottom_rows.back() != row)) bottom_rows.push_back(row);
    }
  }

  // The store's files written, then KELD run on keys to its end.
  dos::Ending run(const std::string& keys) {
    store.write(tm.files);
    return run_on_written_store(keys);
  }
  dos::Ending run_on_written_store(const std::string& keys) {
    tm.keys.type(keys);
    Keld keld(tm.machine, block);
    try {
      return dos::run_in_process([&] { keld.run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  SharedBlock handed(const dos::Ending& ending) const { return from_bytes(ending.hand_over.block, BlockForm::kShort); }
  // Rows 24 and 25 showed text while a key was awaited.
  bool showed(const std::string& text) const {
    for (const std::string& row : bottom_rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string trimmed(std::string row) {
    row.erase(0, row.find_first_not_of(' ') == std::string::npos ? row.size() : row.find_first_not_of(' '));
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  // Record 1 of PSCC as it is on disk now.
  dos::Record stored_settings() const {
    dos::Record r(pscc::kRecordLength);
    r.assign(tm.folder.read("PSCC.RND").substr(0, pscc::kRecordLength));
    return r;
  }

  // A program file taken away (as if not installed).
  void remove_program(const std::string& name) { tm.files.kill(name); }

  TestMachine tm;
  SharedBlock block = default_short_block();
  StoreBuilder store;
  std::vector<std::string> bottom_rows;
};

class KeldTest : public ::testing::Test, public KeldHarness {};

}  // namespace orv::test
