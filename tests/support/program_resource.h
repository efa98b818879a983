// A program's text resource for tests: built from resources/<CODE>.res.txt
// behind a one-page DOS load image, written as CODE0702.EXE into the test
// machine's folder and opened there, so a test reads it as the program reads
// its own executable. Header-only; the test links the resource builder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "tools/resource/text_resource_builder.h"
#include "utilities/text_resource.h"

namespace orv::test {

inline std::string resource_source(const std::string& code) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/" + code + ".res.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A load image of one 512-byte page ("MZ", last-page count 0, 1 page).
inline std::string dos_image() {
  std::string image(512, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[4] = 1;
  return image;
}

// CODE0702.EXE with its resource, open as file_no, scanned for tags.
inline TextResource program_resource(const dos::TempFolder& folder, dos::FileTable& files,
                                     const std::string& code, int file_no, const std::vector<std::string>& tags) {
  folder.write(code + "0702.EXE", dos_image() + resource::build_text_resource(resource_source(code), tags, code));
  files.open(file_no, code + "0702.EXE", dos::FileMode::kBinary);
  return TextResource::scan(files, file_no, tags);
}

}  // namespace orv::test
