// The file table on the host's files, in the folders that Drives maps; on a
// temporary folder it is also the file table of tests (two HostFileTables
// over one folder play two stations).
//
// Sharing uses Linux open-file-description locks, which belong to the open
// file, survive exec with it and die with the process: every open file holds
// a read lock on one byte far past any data (its presence); an output or
// append open, and an exclusive open, holds a write lock there; the whole-file lock is a
// write lock on the data range below it; delete and rename first ask for a
// write lock on the presence byte. A record access asks the kernel whether
// another station holds a conflicting lock only when the folder's lock
// presence map (platform/lock_presence.h) says some station may, and never
// while this table holds the lock itself; so a scan of a file nobody locks
// makes no system call. A read that the map lets through is checked again
// after its copy (the map's counter must not have changed); every other
// access, and every write, is made under a momentary lock of its range at
// the host, which a whole-file lock of another station refuses (70), and
// which refuses such a lock while it lasts (the LOCK gives 70 and is retried
// as any 70 is). So an access either happens wholly while no other station
// holds the lock, or fails with 70. Reads go through a shared memory map of the file;
// a file shortened under the map by another program reads as its new
// length says (platform/mapped_copy.h), never with a signal.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/file_table.h"
#include "platform/lock_presence.h"
#include "platform/paths.h"

namespace dos {

// One open file handed on to the next program across exec.
struct KeptFile {
  int number = 0;
  int descriptor = -1;  // inherited by the next program
  FileMode mode = FileMode::kRandom;
  int record_length = 128;
  int64_t position = 0;  // 0-based offset of the next byte
  bool locked = false;
  int column = 1;
  int width = 255;
  std::string dos_name;
  bool alone = false;  // held by this station alone (output, append, an exclusive open)
  // For a locked file: the descriptor of the lock presence map its lock is
  // announced in, inherited too, so that the map never looks unused while
  // the lock is handed on (-1 for none).
  int presence_map = -1;
};

class HostFileTable : public FileTable {
 public:
  HostFileTable(Drives drives, Devices& devices);
  ~HostFileTable() override;
  HostFileTable(const HostFileTable&) = delete;
  HostFileTable& operator=(const HostFileTable&) = delete;

  void open(int number, std::string_view name, FileMode mode, int record_length = 128) override;
  void open_exclusive(int number, std::string_view name, FileMode mode, int record_length = 128) override;
  void open_to_read(int number, std::string_view name, int record_length = 128) override;
  void close(int number) override;
  void close_all() override;
  bool is_open(int number) const override;

  void get(int number, int64_t record, Record& buffer) override;
  bool get_held(int number, int64_t record, Record& buffer) override;
  int get_leading(int number, int64_t record, std::span<char> out) override;
  void put(int number, int64_t record, const Record& buffer) override;
  void put_records(int number, int64_t first, std::string_view bytes) override;
  int64_t lof(int number) override;
  bool eof(int number) override;
  void lock(int number) override;
  void unlock(int number) override;

  std::string get_bytes(int number, int64_t position, int count) override;
  std::string read_bytes(int number, int count) override;
  void put_bytes(int number, int64_t position, std::string_view bytes) override;
  void seek(int number, int64_t position) override;
  int64_t position(int number) const override;

  std::string line_input(int number) override;
  std::string input_item(int number) override;

  void print(int number, std::string_view text) override;
  int column(int number) const override;
  void tab(int number, int column) override;
  void set_width(int number, int width) override;
  void hold_output(int number) override;
  void release_output(int number) override;
  void drop_held_output(int number) override;

  void kill(std::string_view name) override;
  void rename(std::string_view from, std::string_view to) override;
  void flush(int number) override;
  void replace(std::string_view from, std::string_view onto) override;
  std::string find(std::string_view pattern) override;

  Drives& drives() override { return drives_; }

  // Whether record accesses may trust the data folders' lock presence maps
  // (on unless the setting lock_map is off); set before any file is opened.
  void use_lock_presence_maps(bool on) { presence_maps_.set_enabled(on); }

  // For tests of what a failing disk does to a program: the next times
  // flushes (or replaces) fail with error_number before they change
  // anything, as a disk that fails there would make them fail.
  enum class Step { kFlush, kReplace };
  void fail_next(Step step, int error_number, int times = 1);

  // The open disk files among numbers first..last, their descriptors made to
  // survive exec. Devices are not handed on: they are closed.
  std::vector<KeptFile> keep_across_exec(int first, int last);
  // Takes over files handed on by the program before, with their locks.
  // A descriptor that is not an open file fails with 52; one that is not the
  // file its name resolves to, a position outside the file, or a lock or
  // exclusive open that cannot be taken again refuses the hand-over (51).
  void adopt(const std::vector<KeptFile>& files);

  // Where CON's output goes (the screen); without it CON is unavailable (68).
  void set_console(std::function<void(std::string_view)> print) { console_ = std::move(print); }
  // The sink of a DOS device name (dos_device_of()): NUL takes everything
  // and keeps nothing, CON prints on the screen, PRN, LPT1-4 and COM1-4 are
  // the devices that OPEN reaches; AUX and CLOCK$ are refused with 64.
  std::unique_ptr<DeviceSink> open_dos_device(const std::string& device);

  // A file written whole from outside the numbered files (a redirection of
  // the command interpreter, the target of a COPY), held under the sharing of
  // an output open.
  class HeldFile {
   public:
    explicit HeldFile(int fd, std::string dos_name) : fd_(fd), dos_name_(std::move(dos_name)) {}
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    int descriptor() const { return fd_; }
    // Every byte is written, or dos::Error (61 on a full disk or past the
    // file-size limit).
    void write(std::string_view bytes);
    // Closes the file; a failure the host reports only at the close is an
    // error too.
    void finish();

   private:
    int fd_;
    std::string dos_name_;
  };
  enum class Hold {
    kEmpty,      // the file emptied (created when missing): "> FILE"
    kAppend,     // written at its end (created when missing): ">> FILE"
    kKeep,       // left as it is: a COPY's target until the copy replaces it
    kCreateNew,  // a new file that must not exist yet
  };
  // Holds name alone: while any station has the file open (this one too)
  // the hold is refused with 75 and nothing is written; while it is held no
  // station can open it. A directory, a device or anything but a regular
  // file is refused with 75.
  std::unique_ptr<HeldFile> hold_alone(const HostName& name, Hold how);

  struct Shared;   // one open host file, shared by the numbers that opened it
  struct Channel;  // one open number

 protected:
  // Straight out of the file's map, under the checks of a record read.
  bool look_at_records_otherwise(int number, int64_t first, int64_t count, RecordsLook look) override;
  int record_length_otherwise(int number) const override;
  void print_line_otherwise(int number, std::string_view text) override;

 private:
  Channel& channel(int number);
  const Channel& channel(int number) const;
  Channel& channel(int number, std::initializer_list<FileMode> modes);
  Channel& random_channel(int number);
  [[gnu::noinline]] Channel& checked_random_channel(int number);
  void read_record(Channel& c, int64_t record, Record& buffer);
  template <bool kHeld>
  bool read_in_view(Channel& c, int64_t record, Record& buffer);
  [[gnu::noinline]] void read_after_missing_page(Channel& c, int64_t record, Record& buffer, uint32_t seen);
  [[gnu::noinline]] void get_otherwise(int number, int64_t record, Record& buffer);
  void check_free(int number) const;
  std::shared_ptr<Shared> share(int fd, const HostName& host, bool writable);
  void open_device(int number, const std::string& name, FileMode mode);
  void open_file(int number, std::string_view name, FileMode mode, int record_length, bool alone,
                 bool absent_reads_empty = false);
  std::shared_ptr<Shared> open_shared(const HostName& host, FileMode mode);
  void begin_alone(Shared& file, Channel& c);
  void failing_at(Step step);
  Channel& output_channel(int number);
  // Sends text and then end to the channel as one piece.
  void emit(Channel& c, std::string_view text, std::string_view end = {});
  void hold_bytes(Channel& c, std::string_view text, std::string_view end);
  [[gnu::noinline]] void hold_in_new_blocks(Channel& c, std::string_view text, std::string_view end);
  // A block of held output: its first size bytes are held.
  struct HeldBlock {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  static void end_hold(Channel& c);
  static void take_held_room(Channel& c);
  static void show_held_room(Channel& c);
  static constexpr size_t kHeldBlock = 64 * 1024;
  void lay_out(const Channel& c, int& column, std::string_view text);
  void write_at(Channel& c, int64_t offset, std::string_view bytes);
  [[gnu::noinline]] void read_record_exactly(Channel& c, int64_t record, Record& buffer);
  template <class Access>
  void guarded(Channel& c, int64_t start, int64_t length, Access&& access);
  void write_guarded(Channel& c, int64_t offset, std::string_view bytes);
  void take_whole_file_lock(Shared& file, const std::string& dos_name);
  void hold_mark(Shared& file);
  void release_lock(Shared& file);
  bool read_byte(Channel& c, char& out);
  std::string read_line(Channel& c);
  std::string read_item(Channel& c);
  void refuse_if_open_anywhere(const HostName& name);

  Drives drives_;
  Devices& devices_;
  std::function<void(std::string_view)> console_;
  std::map<int, std::unique_ptr<Channel>> channels_;
  // The open numbers' channels by number, filled as they are looked up, so
  // that a record access finds its channel with one load.
  std::array<Channel*, kLast + 1> by_number_{};
  // The same for GET, with a channel that no record read takes standing
  // for every number not open or not looked up yet (0 among them), so that
  // a read tests no null and no range below 0.
  std::array<Channel*, kLast + 1> reads_by_number_;
  std::map<std::pair<unsigned long, unsigned long>, std::weak_ptr<Shared>> by_inode_;
  std::string out_;  // the bytes of one PRINT, laid out in place from PRINT to PRINT
  LockPresenceMaps presence_maps_;
  struct Failing {
    int error_number = 0;
    int times = 0;
  };
  Failing failing_[2];
};

}  // namespace dos
