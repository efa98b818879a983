// orv_resource: the build step that makes and appends a program's text
// resource.
//
//   orv_resource build SOURCE OUTPUT [TAG...]   source form -> 81-byte lines;
//                                               TAGs are the sections required
//   orv_resource append EXECUTABLE RESOURCE     puts RESOURCE behind the image
//
// Exits 1 with the faults on standard error when the source or the program
// file is not right, so the build stops.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/resource/text_resource_builder.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw orv::resource::BuildError(path + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes beside path and renames, so that a failed build leaves no half file.
void write_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw orv::resource::BuildError(temporary + ": cannot be written");
  }
  const auto permissions = std::filesystem::exists(path) ? std::filesystem::status(path).permissions()
                                                         : std::filesystem::perms::unknown;
  std::filesystem::rename(temporary, path);
  if (permissions != std::filesystem::perms::unknown) std::filesystem::permissions(path, permissions);
}

int usage() {
  std::cerr << "usage: orv_resource build SOURCE OUTPUT [TAG...]\n"
               "       orv_resource append EXECUTABLE RESOURCE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "build") {
      const std::vector<std::string> tags(args.begin() + 3, args.end());
      const std::string name = std::filesystem::path(args[1]).filename().string();
      write_file(args[2], orv::resource::build_text_resource(read_file(args[1]), tags, name));
      return 0;
    }
    if (args.size() == 3 && args[0] == "append") {
      write_file(args[1], orv::resource::append_text_resource(read_file(args[1]), read_file(args[2])));
      return 0;
    }
    return usage();
  } catch (const std::exception& e) {
    std::cerr << e.what();
    if (std::string_view(e.what()).ends_with('\n') == false) std::cerr << '\n';
    return 1;
  }
}
