// KELD's one-time conversion of the tender file of the previous release:
// every PS*.RND set aside as *.R92, the old settings carried into KELD's
// settings copy and written at once as the new PSCC, the old form layouts
// moved into SYSPARAM records 130-170.
//
// It refuses, changing nothing, while *.R92 files are there already (a
// second conversion would bring the older tender file back over the
// layouts), and while another station holds a PS*.RND open (the rename
// would set aside only some): the files it did rename are named back.
//
// A marker (PSUPGRAD.NEW in the data directory) stands from before the
// first rename until the new tender file is written: a conversion stopped
// part way (a power cut, a killed station) leaves it, and the next start
// runs the conversion again over what it left, which comes to the same
// files: the rest of PS*.RND set aside, the copy or the part-written new
// tender file dropped, the layouts moved again from PSCC.R92.
#include "platform/command_interpreter.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

constexpr int kSetAsideStatement = 35100;
constexpr int kNameBackStatement = 35110;
constexpr int kCopyStatement = 35120;
constexpr int kOpenOldCopyStatement = 35130;
constexpr int kOpenParameterFileStatement = 35140;
constexpr int kConvertStatement = 35150;
constexpr int kRemoveCopyStatement = 35160;
constexpr int kWriteNewFileStatement = 35170;
constexpr int kMarkerStatement = 35180;

enum UpgradeMessage {
  kSetAsideBefore = 88,
  kFileInUse = 89,
};

constexpr const char* kCommandOutput = "PS.BAT";

// The settings of the new file from the old settings record.
dos::Record converted_settings(const dos::Record& old) {
  dos::Record s = pscc::default_settings();
  const bool realtime = old_pscc::OLD_GL_REALTIME.get(old) != "N";
  pscc::GL_REALTIME.set(s, realtime ? "Y" : "N");
  pscc::POST_LINKED_FLAG.set(s, realtime || old_pscc::OLD_POST_LINKED_FLAG.get(old) != "N" ? "Y" : "N");
  pscc::POLLING_ACTIVE.set(s, old_pscc::OLD_POLLING_ACTIVE.get(old) == "Y" ? "Y" : "N");
  const bool drawer = old_pscc::OLD_DRAWER_ACTIVE.get(old) == "Y";
  pscc::DRAWER_ACTIVE.set(s, drawer ? "Y" : "N");
  pscc::DRAWER_PORT.set(s, drawer ? old_pscc::OLD_DRAWER_PORT.get(old) : int16_t{0});
  pscc::DRAWER_CHAR1.set(s, drawer ? old_pscc::OLD_DRAWER_CHAR1.get(old) : int16_t{0});
  pscc::DRAWER_PULSES.set(s, drawer ? old_pscc::OLD_DRAWER_PULSES.get(old) : int16_t{0});
  return s;
}

// A name in the data directory, as FNCMDARG gives it without its blank.
std::string in_data_directory(const SharedBlock& block, std::string_view name) {
  std::string path = FNCMDARG(block, name);
  path.pop_back();
  return path;
}

constexpr int kMarkerFile = 3;

std::string marker(const SharedBlock& block) { return FNNEWFIL(block, "PSUPGRAD"); }

void remove_marker(dos::FileTable& files, const SharedBlock& block) {
  if (!files.find(marker(block)).empty()) files.kill(marker(block));
}

}  // namespace

bool Keld::upgrade_under_way() { return !machine().files.find(marker(block())).empty(); }

bool Keld::upgrade_tender_file() {
  dos::FileTable& files = machine().files;
  dos::CommandInterpreter& shell = machine().shell;
  const SharedBlock& b = block();
  const std::string output = " > " + std::string(kCommandOutput);
  const bool resumed = upgrade_under_way();
  if (!resumed && !files.find(in_data_directory(b, "*.R92")).empty()) {
    SPSPACE(io(), message(kSetAsideBefore), 24, b.COLOUR_MESSAGE);
    return false;
  }
  stmt(kMarkerStatement, [&] {
    files.open(kMarkerFile, marker(b), dos::FileMode::kBinary);
    files.flush(kMarkerFile);
    files.close(kMarkerFile);
  });
  stmt(kSetAsideStatement, [&] {
    // What PSCC.RND holds beside PSCC.R92 is the stopped conversion's copy
    // or its part-written new file.
    if (resumed && !files.find(FNDATFIL(b, "PSCC")).empty() && !files.find(in_data_directory(b, "PSCC.R92")).empty())
      files.kill(FNDATFIL(b, "PSCC"));
    shell.run("REN " + FNCMDARG(b, "PS*.RND") + "*.R92" + output);
  });
  if (!files.find(in_data_directory(b, "PS*.RND")).empty()) {
    stmt(kNameBackStatement, [&] {
      shell.run("REN " + FNCMDARG(b, "PS*.R92") + "*.RND" + output);
      if (!files.find(kCommandOutput).empty()) files.kill(kCommandOutput);
      remove_marker(files, b);
    });
    SPSPACE(io(), message(kFileInUse), 24, b.COLOUR_MESSAGE);
    return false;
  }
  stmt(kCopyStatement, [&] { shell.run("COPY " + FNCMDARG(b, "PSCC.R92") + FNCMDARG(b, "PSCC.RND") + output); });

  stmt(kOpenOldCopyStatement, [&] {
    files.close(kTenderFile);
    open_data_file(files, b, kTenderFile, "PSCC", old_pscc::kRecordLength);
  });
  stmt(kOpenParameterFileStatement, [&] {
    files.close(kParameterFile);
    open_data_file(files, b, kParameterFile, "SYSPARAM", sysparam::kRecordLength);
  });
  stmt(kConvertStatement, [&] {
    const WholeFileLock old_lock(files, kTenderFile);
    const WholeFileLock parameters_lock(files, kParameterFile);
    dos::Record old(old_pscc::kRecordLength);
    if (!files.get_held(kTenderFile, 1, old)) return;  // no copy: the defaults stand
    settings_ = converted_settings(old);
    std::string layouts;  // written together, so no form is left half moved
    for (int k = old_pscc::kFirstLayoutRecord; k <= old_pscc::kLastLayoutRecord; ++k) {
      if (!files.get_held(kTenderFile, k, old)) break;
      dos::Record layout(sysparam::kRecordLength);
      layout.set_text(1, sysparam::kRecordLength, old.bytes());
      layouts += layout.bytes();
    }
    if (!layouts.empty())
      files.put_records(kParameterFile, old_pscc::kFirstLayoutRecord + old_pscc::kLayoutShift, layouts);
  });
  stmt(kRemoveCopyStatement, [&] {
    files.close(kParameterFile);
    files.close(kTenderFile);
    if (!files.find(FNDATFIL(b, "PSCC")).empty()) files.kill(FNDATFIL(b, "PSCC"));
  });
  // The converted settings go into the new file at once, so a stop before
  // the first tender save loses none of them.
  stmt(kWriteNewFileStatement, [&] {
    open_data_file(files, b, kTenderFile, "PSCC", pscc::kRecordLength);
    pscc::update_settings(files, kTenderFile, [&](dos::Record& settings) {
      settings.set_text(1, pscc::kRecordLength, settings_.bytes());
    });
    files.flush(kTenderFile);
    files.close(kTenderFile);
    if (!files.find(kCommandOutput).empty()) files.kill(kCommandOutput);
    remove_marker(files, b);
  });
  return true;
}

}  // namespace orv
