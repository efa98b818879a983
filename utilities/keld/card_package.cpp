#include "utilities/keld/card_package.h"

#include <cctype>

#include "platform/command_interpreter.h"
#include "platform/file_table.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "store/system_layouts.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

constexpr int kReadCardSettingsStatement = 37400;
constexpr int kFindPackageFileStatement = 37410;
constexpr int kRunCommandStatement = 37420;
constexpr int kDeleteOutputStatement = 37430;
constexpr int kChangeDirectoryStatement = 37440;
constexpr int kPatchStatement = 37450;
constexpr int kSaveCardSettingsStatement = 37460;

enum : int {
  kNoAutomaticAuthorizations = 23,
  kInstalling = 24,
  kNoSetUpFiles = 25,
  kDoYouWish = 37,
  kUpdatePackage = 47,
  kUpdating = 67,
  kRunSettlement = 81,
  kRunDemo = 82,
};

constexpr const char* kArchive = "BOMQ0702.EXE";
constexpr const char* kConfiguration = "FAXOND.CFG";
constexpr const char* kPatchedConfiguration = "FAXOND.$$$";
constexpr const char* kInstalledProgram = "NEBU.EXE";
constexpr const char* kOutputFile = "PS.BAT";
constexpr size_t kPatchColumn = 115;

}  // namespace

// While the job is in the data directory, every failure first puts the
// drive and directory back (the handler may hand over, and a hand-over
// starts the next program from the programs' directory); a retry goes back
// to the data directory first.
class CardPackage::BackHomeOnError : public dos::ErrorHandler {
 public:
  BackHomeOnError(CardPackage& job, dos::ErrorHandler* armed) : job_(job), armed_(armed) {}
  dos::Resume on_error(const dos::Error& error, int statement) override {
    const bool was_away = job_.away_;
    if (was_away) job_.come_back();
    const dos::Resume answer = armed_ != nullptr ? armed_->on_error(error, statement) : dos::Resume::kLeave;
    if (was_away && answer != dos::Resume::kLeave && !job_.enter_data_directory()) return dos::Resume::kNext;
    return answer;
  }
  void completed(int statement) override {
    if (armed_ != nullptr) armed_->completed(statement);
  }

 private:
  CardPackage& job_;
  dos::ErrorHandler* armed_;
};

void Keld::card_authorizations() { CardPackage(set_up_job(), settings_).run(); }

std::string CardPackage::patched_configuration(std::string_view file, std::string_view path) {
  const size_t line_end = std::min(file.find('\r'), file.find('\n'));
  const std::string_view line = file.substr(0, line_end);
  const std::string_view rest = line_end == std::string_view::npos ? "\r\n" : file.substr(line_end);
  const size_t comma = line.find(',');
  const std::string_view item = line.substr(0, comma);
  const std::string_view after_item = comma == std::string_view::npos ? "" : line.substr(comma);
  std::string patched(item.substr(0, kPatchColumn));
  patched += path;
  if (item.size() > kPatchColumn + path.size()) patched += item.substr(kPatchColumn + path.size());
  patched += after_item;
  patched += rest;
  return patched;
}

void CardPackage::run() {
  BackHomeOnError guard(*this, job_.statements.armed());
  dos::ScopedHandler armed(job_.statements, &guard);
  auto_ = pscc::AUTO_CARD_AUTH.get(read_job_settings(job_, kReadCardSettingsStatement));
  const bool archive = present(kArchive);
  std::vector<std::string> items{"", job_.message(kRunSettlement), job_.message(kRunDemo)};
  if (archive && present(data_file(kInstalledProgram))) items.push_back(job_.message(kUpdatePackage));
  items.push_back(job_.message(kNoAutomaticAuthorizations));
  int16_t row = 24, column = 0, count = static_cast<int16_t>(items.size() - 1);
  std::string style;
  int16_t choice = static_cast<int16_t>(auto_ == "Y" ? 1 : count);
  const int last = count;
  SPOPTWIN(job_.io, row, column, job_.message(kDoYouWish), count, items, style, choice);
  bool save_flag = true;
  if (choice < 1 || choice > last) {
    save_flag = false;
  } else if (choice == last) {
    auto_ = "N";
  } else if (choice == 3) {
    centred_on_row(job_, 24, job_.message(kUpdating));
    run_command(std::string("PKUNZIP.EXE -O ") + kArchive + " " + data_directory_text() + " > " + kOutputFile);
    delete_output_file();
  } else {
    way_back_ = job_.files.drives().current_directory();
    auto_ = "Y";
    if (present(data_file(kInstalledProgram))) {
      run_package(choice, false);
    } else if (archive) {
      run_package(choice, true);
    } else {
      auto_ = "N";
      SPSPACE(job_.io, job_.message(kNoSetUpFiles), 24, job_.io.block.COLOUR_MESSAGE);
    }
  }
  if (save_flag) save();
  job_.io.screen.color(job_.io.block.COLOUR_NORMAL);
  clear_row(job_, 24);
}

// Item 1 runs the configuration and settlement, item 2 the demo, in the
// data directory; install first unpacks the archive there and copies the
// configuration file beside it, with the data directory's path patched in.
void CardPackage::run_package(int item, bool install) {
  if (install) {
    job_.statements.stmt(kCardConfigurationStatement, [&] {
      if (!present(kConfiguration)) throw dos::Error(dos::kFileNotFound, kConfiguration);
    });
    centred_on_row(job_, 24, job_.message(kInstalling));
    const std::string target = data_directory_text();
    run_command(std::string("PKUNZIP.EXE -O ") + kArchive + " " + target + " > " + kOutputFile);
    run_command(std::string("COPY ") + kConfiguration + " " + target + " > " + kOutputFile);
    delete_output_file();
  }
  if (enter_data_directory()) {
    if (install) patch_configuration();
    run_command(item == 2 ? "DEMO.EXE" : "DROVAL.EXE");
    come_back();
  }
  const SharedBlock& b = job_.io.block;
  job_.io.screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND, b.COLOUR_BORDER);
  job_.io.screen.cls();
}

bool CardPackage::present(const std::string& path) {
  bool found = false;
  job_.statements.stmt(kFindPackageFileStatement, [&] {
    found = false;
    if (job_.files.find(path).empty()) return;
    const int probe = free_file_number(job_.files);
    job_.files.open(probe, path, dos::FileMode::kInput);
    found = job_.files.lof(probe) > 0;
    job_.files.close(probe);
  });
  return found;
}

// The data directory with its drive and without the closing "\"; "" when
// the data files are in the current directory, and the drive alone when
// they are in its current directory.
std::string CardPackage::data_directory_text() const {
  const std::string arg = FNCMDARG(job_.io.block, "");
  if (arg.size() <= 2) return "";
  if (arg.size() == 3 && arg[1] == ':') return arg.substr(0, 2);
  return arg.substr(0, arg.size() - 2);
}

std::string CardPackage::data_file(const std::string& name) const {
  const std::string arg = FNCMDARG(job_.io.block, name);
  return arg.substr(0, arg.size() - 1);
}

void CardPackage::run_command(const std::string& line) {
  job_.statements.stmt(kRunCommandStatement, [&] { job_.shell.run(line); });
}

void CardPackage::delete_output_file() {
  job_.statements.stmt(kDeleteOutputStatement, [&] {
    if (!job_.files.find(kOutputFile).empty()) job_.files.kill(kOutputFile);
  });
}

// CD to the data directory, changing the drive first when it is another;
// false, with the drive and directory as before, when it cannot be reached.
bool CardPackage::enter_data_directory() {
  const std::string target = data_directory_text();
  dos::Drives& drives = job_.files.drives();
  bool reached = true;
  job_.statements.stmt(kChangeDirectoryStatement, [&] {
    try {
      const bool drive_named = target.size() >= 2 && target[1] == ':';
      const char drive = drive_named ? static_cast<char>(std::toupper(static_cast<unsigned char>(target[0]))) : 0;
      data_drive_before_ = drives.current_directory(drive_named ? drive : drives.current_drive());
      if (drive_named && drive != drives.current_drive()) {
        drives.change_drive(drive);
        drive_changed_ = true;
      }
      if (target.size() > (drive_named ? 2u : 0u)) drives.change_directory(target);
      away_ = true;
    } catch (const dos::Error&) {
      reached = false;
    }
  });
  if (!reached) {
    away_ = true;
    come_back();
    SPSPACE(job_.io, "Invalid directory", 24, job_.io.block.COLOUR_MESSAGE);
  }
  return reached;
}

// Back to the drive and directory of before, the data drive's own current
// directory too.
void CardPackage::come_back() {
  if (!away_) return;
  away_ = false;
  dos::Drives& drives = job_.files.drives();
  try {
    if (!data_drive_before_.empty()) drives.change_directory(data_drive_before_);
    if (drive_changed_) drives.change_drive(way_back_[0]);
    drive_changed_ = false;
    drives.change_directory(way_back_);
  } catch (const dos::Error&) {
    // The directory of before is the programs' own: it was there a moment ago.
  }
}

// In the data directory: its path into FAXOND.CFG. A configuration file the
// copy did not bring is left to the package.
void CardPackage::patch_configuration() {
  dos::FileTable& files = job_.files;
  job_.statements.stmt(kPatchStatement, [&] {
    if (files.find(kConfiguration).empty()) return;
    const int file_no = free_file_number(files);
    files.open(file_no, kConfiguration, dos::FileMode::kBinary);
    const std::string text = files.get_bytes(file_no, 1, static_cast<int>(files.lof(file_no)));
    files.close(file_no);
    const std::string patched = patched_configuration(text, files.drives().current_directory());
    // Written whole beside it first and put in its place in one step: a
    // stop half-way leaves the copied file as it was, never an empty one
    // that the next run, finding the package installed, would not copy again.
    files.open(file_no, kPatchedConfiguration, dos::FileMode::kOutput);
    files.print(file_no, patched);
    files.close(file_no);
    files.replace(kPatchedConfiguration, kConfiguration);
  });
}

void CardPackage::save() {
  if (save_job_settings(job_, kSaveCardSettingsStatement, [&](dos::Record& r) { pscc::AUTO_CARD_AUTH.set(r, auto_); }))
    pscc::AUTO_CARD_AUTH.set(settings_, auto_);
}

}  // namespace orv
