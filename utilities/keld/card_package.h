// The card-authorization package (KELD's "Set up authorizations and settle
// transactions"): runs the outside package FAXOND's configuration and
// settlement program or its demo in the data directory, installing the
// package there from its archive BOMQ0702.EXE the first time (with its
// configuration file FAXOND.CFG, into which the data directory's path is
// patched), refreshes an installed package from a newer archive, and keeps
// in byte 13 of the PSCC settings record whether cards are authorized
// automatically. The package's programs and the archiver are outside
// programs run through the command interpreter; a file counts as present
// when it exists and is longer than 0 bytes.
//
// The drive and directory are those of before whenever the job hands on
// (its end, and any hand-over of the error handler meanwhile); the patch
// and the package's programs run only once the data directory is reached.
#pragma once

#include <string>
#include <string_view>

#include "platform/record.h"
#include "utilities/keld/set_up_job.h"

namespace orv {

// Looking for FAXOND.CFG before installing: a missing one is error 53 there,
// in the programs' directory, which KELD's handler answers as a program not
// installed.
inline constexpr int kCardConfigurationStatement = 37500;

class CardPackage {
 public:
  // settings: KELD's copy of the settings record, whose AUTO_CARD_AUTH the
  // job leaves at its final value.
  CardPackage(SetUpJob job, dos::Record& settings) : job_(job), settings_(settings) {}
  void run();

  // The configuration file with the path patched into its first item (the
  // first line up to a comma): the item's first 115 characters, the path,
  // then the item's characters from 116 + the path's length on; the rest of
  // the line and the later lines are kept.
  static std::string patched_configuration(std::string_view file, std::string_view path);

 private:
  class BackHomeOnError;
  bool present(const std::string& path);
  std::string data_directory_text() const;
  std::string data_file(const std::string& name) const;
  void run_command(const std::string& line);
  void delete_output_file();
  bool enter_data_directory();
  void come_back();
  void patch_configuration();
  void run_package(int item, bool install);
  void save();

  SetUpJob job_;
  dos::Record& settings_;
  std::string auto_ = "N";
  std::string way_back_;  // the directory before, drive letter, colon and path
  std::string data_drive_before_;  // the data drive's current directory before
  bool drive_changed_ = false;
  bool away_ = false;     // in the data directory now
};

}  // namespace orv
