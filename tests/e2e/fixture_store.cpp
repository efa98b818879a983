// Writes the small standard store of the fixture builders (a transaction of
// every type, one with cash-customer details, one voided) into the folder
// given, with the standard receipt and invoice layouts of the forms set-up's
// resource, for the end-to-end runs at a terminal.
// Usage: orv_fixture_store FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "forms/standard_layout.h"
#include "tests/support/program_resource.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orv_fixture_store FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  // FARN's resource behind a DOS image, read as the forms set-up reads it.
  const std::string farn_file = folder + "/FARN0702.EXE";
  const std::vector<std::string> tags = {"MESS", "HEAD", "DET", "P40"};
  std::ofstream(farn_file, std::ios::binary)
      << orv::test::dos_image() + orv::resource::build_text_resource(orv::test::resource_source("FARN"), tags, "FARN");
  orv::test::Station station(folder);
  station.files().open(96, "FARN0702.EXE", dos::FileMode::kBinary);
  const orv::TextResource farn = orv::TextResource::scan(station.files(), 96, tags);
  const std::vector<std::string> messages = farn.messages();
  orv::test::StoreBuilder store;
  orv::test::standard_store(store);
  store.form_layout(0, orv::forms::layout_records(
                           orv::forms::load_standard_layout(farn, messages, orv::forms::Form::kReceipt)));
  store.form_layout(20, orv::forms::layout_records(
                            orv::forms::load_standard_layout(farn, messages, orv::forms::Form::kInvoice)));
  station.files().close(96);
  std::filesystem::remove(farn_file);
  store.write(folder);
  return 0;
}
