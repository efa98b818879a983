// orvtill DATA_FOLDER MODEL_FOLDER STATION LOG [SALES]
//
// A till of the soak run: rings up copies of the model store's transactions
// (MODEL_FOLDER's PSBDY.RND and PSHDR.RND) into DATA_FOLDER's transaction
// files, one after another with a short pause between, until SALES are
// written (without SALES, until it is stopped). STATION (1-9) makes the
// invoice numbers its own: STATION * 100000 + the sale's number.
//
// Each sale is named in LOG before it is written ("B invoice records-in-hex
// details-in-hex") and again once it is in the file ("D invoice header-record
// waits"), each line in one write, so that a till killed at any moment leaves
// a log that says which sales may be in the file and which must be. A till
// started again goes on after the last sale its log names.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/devices.h"
#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/paths.h"
#include "tools/till/till.h"

namespace {

class NoDevices : public dos::Devices {
 public:
  bool is_device(std::string_view) const override { return false; }
  std::unique_ptr<dos::DeviceSink> open(std::string_view, std::string_view) override {
    throw dos::Error(dos::kDeviceUnavailable, "the till has no devices");
  }
};

void pause_a_little() {
  timespec t{0, 20 * 1000 * 1000};
  ::nanosleep(&t, nullptr);
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The number of the last sale the log names (begun or done), 0 for none.
int last_sale(const std::string& log, int station) {
  std::ifstream in(log);
  std::string kind, invoice;
  int last = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (!(words >> kind >> invoice) || invoice.size() != 6) continue;
    const int number = std::atoi(invoice.c_str()) - station * 100000;
    if (number > last) last = number;
  }
  return last;
}

void append_line(int fd, const std::string& line) {
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    std::perror("orvtill: log");
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: orvtill DATA_FOLDER MODEL_FOLDER STATION LOG [SALES]\n");
    return 2;
  }
  const std::string data = argv[1], model = argv[2], log = argv[4];
  const int station = std::atoi(argv[3]);
  const long limit = argc == 6 ? std::atol(argv[5]) : -1;
  if (station < 1 || station > 9) {
    std::fprintf(stderr, "orvtill: STATION must be 1-9\n");
    return 2;
  }
  try {
    NoDevices devices;
    dos::HostFileTable model_files(dos::Drives({{'C', model}}), devices);
    model_files.open(orv::till::kBodyFile, "PSBDY.RND", dos::FileMode::kRandom, 128);
    model_files.open(orv::till::kDetailsFile, "PSHDR.RND", dos::FileMode::kRandom, 128);
    const std::vector<orv::till::Sale> models = orv::till::model_sales(model_files);
    model_files.close_all();
    if (models.empty()) {
      std::fprintf(stderr, "orvtill: the model store holds no transaction\n");
      return 2;
    }
    dos::HostFileTable files(dos::Drives({{'C', data}}), devices);
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) {
      std::perror("orvtill: log");
      return 2;
    }
    std::mt19937 random(static_cast<unsigned>(station * 7919 + last_sale(log, station)));
    for (int number = last_sale(log, station) + 1; limit < 0 || number <= limit; ++number) {
      if (number > 99999) break;
      char invoice[16];
      std::snprintf(invoice, sizeof invoice, "%06d", station * 100000 + number);
      const orv::till::Sale sale = orv::till::new_sale(models[random() % models.size()], invoice);
      std::string records;
      for (const std::string& r : sale.body) records += r;
      append_line(fd, "B " + std::string(invoice) + " " + hex(records) + " " +
                          (sale.details.empty() ? "-" : hex(sale.details)) + "\n");
      // A whole minute of refusals is a station that never lets go.
      const orv::till::Appended appended =
          orv::till::append_sale(files, "PSBDY.RND", "PSHDR.RND", sale, pause_a_little, 3000);
      append_line(fd, "D " + std::string(invoice) + " " + std::to_string(appended.header_record) + " " +
                          std::to_string(appended.waits) + "\n");
      timespec t{0, static_cast<long>(50 + random() % 250) * 1000 * 1000};
      ::nanosleep(&t, nullptr);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvtill: %s\n", e.what());
    return 1;
  }
  return 0;
}
