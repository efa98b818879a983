/*
 * Checks the builder by its exact output bytes and its fault texts, then runs it over the
 * programs' own resource files. The build tests feed short sources to build_text_resource and read
 * single built lines back through line_at; the fault table expects a BuildError whose text holds a
 * given phrase. The append tests use a small handmade ELF header, or the running test program
 * itself, to show where append_text_resource finds the end of the image.
 */
#include "tools/resource/text_resource_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orv::resource {
namespace {

// Cuts by position alone, CR LF included: k = 2 gives the bytes at offsets 81 to 161.
std::string line_at(const std::string& built, int k) {  // k from 1
  return built.substr(static_cast<size_t>((k - 1) * kLineLength), kLineLength);
}

TEST(TextResourceBuilder, WritesFixedLinesWithNumbersAndMarks) {
  const std::string built = build_text_resource(
      "# comment\n"
      "* MESS: 2\n"
      "\"Yes\"\n"
      "\"No \"   \n"
      "\n"
      "* DET: 1;5\n"
      "\"Name\";12\n"
      "ENDOFILE\n",
      {"MESS", "DET"});
  // Eight source lines give six built ones: the comment and the empty line leave nothing behind.
  ASSERT_EQ(built.size(), 6u * kLineLength);
  EXPECT_EQ(line_at(built, 1), "* MESS: 2" + std::string(67, ' ') + "  *\r\n");
  EXPECT_EQ(line_at(built, 2), "\"Yes\"" + std::string(71, ' ') + " 1|\r\n");
  // The three blanks after the closing quote are dropped and the one inside the quotes stays: 5
  // characters of content and 71 blanks fill the 76 columns.
  EXPECT_EQ(line_at(built, 3), "\"No \"" + std::string(71, ' ') + " 2|\r\n");
  EXPECT_EQ(line_at(built, 4), "* DET: 1;5" + std::string(66, ' ') + "  *\r\n");
  EXPECT_EQ(line_at(built, 5), "\"Name\";12" + std::string(67, ' ') + "  |\r\n");
  EXPECT_EQ(line_at(built, 6), "ENDOFILE" + std::string(68, ' ') + "  *\r\n");
}

TEST(TextResourceBuilder, MenuSectionTakesTwoLinesPerItem) {
  EXPECT_NO_THROW(build_text_resource("* DMEN: 1;\"Menu\"\n\"Item\"\n\"VOSK\";\"Loading\"\nENDOFILE\n", {"DMEN"}));
  // A count of 2 asks for four lines and two follow. No tag is required here, so a missing section
  // cannot be what throws.
  EXPECT_THROW(build_text_resource("* DMEN: 2;\"Menu\"\n\"Item\"\n\"VOSK\";\"Loading\"\nENDOFILE\n", {}),
               BuildError);
}

TEST(TextResourceBuilder, SectionsMayCarryLinesBeyondTheirCount) {
  // A tender label section keeps a twelfth line behind a count of 11.
  EXPECT_NO_THROW(build_text_resource("* DPAY: 1;1;2\n\"Cash\"\n\"Cdn Cash\"\nENDOFILE\n", {}));
}

// A MESS section of n messages.
std::string many_messages(int n) {
  // The count agrees with the lines written below, so many_messages(100) breaks the limit of 99
  // and not the count rule.
  std::string source = "* MESS: " + std::to_string(n) + "\n";
  for (int k = 1; k <= n; ++k) source += "\"m" + std::to_string(k) + "\"\n";
  return source + "ENDOFILE\n";
}

TEST(TextResourceBuilder, FaultsStopTheBuild) {
  // 75 letters and two quotes make 77 characters, one past the limit.
  const std::string long_line = "\"" + std::string(75, 'x') + "\"";
  struct Case {
    const char* what;
    std::string source;
    std::string fault;
  };
  const Case cases[] = {
      {"missing section", "* MESS: 0\nENDOFILE\n", "r: section DMEN is missing"},
      {"count too high", "* MESS: 3\n\"a\"\n\"b\"\nENDOFILE\n", "r:1: section MESS counts 3 but 2 lines follow"},
      {"count too low", "* MESS: 1\n\"a\"\n\"b\"\nENDOFILE\n", "r:1: section MESS counts 1 but 2 lines follow"},
      {"no end line", "* MESS: 1\n\"a\"\n", "r: no ENDOFILE line"},
      {"long line", "* MESS: 1\n" + long_line + "\nENDOFILE\n", "r:2: longer than 76 columns (77)"},
      {"three-letter head without blank", "* DET:5\nENDOFILE\n", "r:1: malformed section head"},
      {"count not a number", "* MESS: x\nENDOFILE\n", "r:1: section MESS: the count is not a number"},
      {"head twice", "* MESS: 0\n* MESS: 0\nENDOFILE\n", "r:2: section MESS given twice"},
      {"content before a head", "\"a\"\n* MESS: 0\nENDOFILE\n", "r:1: content before the first section head"},
      {"text after the end", "* MESS: 0\nENDOFILE\n\"a\"\n", "r:3: text after the ENDOFILE line"},
      {"not ASCII", "* MESS: 1\n\"caf\xc3\xa9\"\nENDOFILE\n", "r:2: a character outside printable ASCII"},
      {"message numbers past columns 77-78", many_messages(100), "r:1: section MESS holds 100 messages"},
  };
  for (const auto& c : cases) {
    // Sections are required in the missing-section case alone; the same list would add a fault
    // about DMEN to the other cases.
    const std::vector<std::string> required =
        c.fault.find("DMEN") != std::string::npos ? std::vector<std::string>{"MESS", "DMEN"}
                                                  : std::vector<std::string>{};
    try {
      build_text_resource(c.source, required, "r");
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": built without a fault";
    } catch (const BuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// A 64-bit little-endian ELF header whose section header table of shnum
// entries of 64 bytes starts at shoff.
std::string elf_header(uint64_t shoff, uint16_t shnum) {
  std::string h(64, '\0');
  // The literal is in two pieces because the E would otherwise be read as another digit of the hex
  // escape.
  h.replace(0, 4, "\x7f" "ELF");
  h[4] = 2;
  h[5] = 1;
  for (int i = 0; i < 8; ++i) h[0x28 + i] = static_cast<char>(shoff >> (8 * i));
  h[0x3A] = 64;
  // One byte is written, which is enough for up to 255 entries.
  h[0x3C] = static_cast<char>(shnum);
  return h;
}

TEST(TextResourceBuilder, AppendsBehindTheImageAndReplacesAnEarlierResource) {
  std::string image = elf_header(100, 2);
  // The section header table ends the image: 100 + 2 * 64 = 228 bytes, so a resource starts at
  // offset 228.
  image.resize(100 + 2 * 64, 'i');
  const std::string once = append_text_resource(image, "first resource");
  EXPECT_EQ(once, image + "first resource");
  EXPECT_EQ(append_text_resource(once, "second"), image + "second");
  EXPECT_THROW(append_text_resource("MZ not an ELF file", "r"), BuildError);
  // The header still describes an image of 228 bytes, and 150 are given.
  EXPECT_THROW(append_text_resource(image.substr(0, 150), "r"), BuildError);
}

// A program file as the linker leaves it ends with its section header table,
// so nothing of the image is cut when a resource is appended.
TEST(TextResourceBuilder, ImageOfALinkedProgramIsTheWholeFile) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  ASSERT_GT(file.size(), 64u);
  // With an empty resource the result is the image alone, so it equals the file only when the
  // computed end is the file's end.
  EXPECT_EQ(append_text_resource(file, ""), file);
}

// The resources of the seven programs build, with the message counts their
// programs expect.
TEST(ProgramResources, BuildWithTheirMessageCounts) {
  const std::pair<const char*, int> programs[] = {{"KELD", 92}, {"FARN", 65}, {"TOVY", 39}, {"GRAX", 50},
                                                  {"HULV", 83}, {"JEBA", 50}, {"WINQ", 13}};
  for (const auto& [code, messages] : programs) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/" + code + ".res.txt", std::ios::binary);
    ASSERT_TRUE(in) << code;
    std::ostringstream source;
    source << in.rdbuf();
    std::string built;
    ASSERT_NO_THROW(built = build_text_resource(source.str(), {"MESS"}, code)) << code;
    // The 8 is the length of "* MESS: ". A count of 92 leaves 66 blanks, and MESS has to be the
    // first section of the source.
    EXPECT_EQ(line_at(built, 1).substr(0, 76), "* MESS: " + std::to_string(messages) +
                                                   std::string(76 - 8 - std::to_string(messages).size(), ' '))
        << code;
    EXPECT_EQ(line_at(built, messages + 1).substr(76, 3), std::to_string(messages) + "|") << code;
  }
}

}  // namespace
}  // namespace orv::resource
