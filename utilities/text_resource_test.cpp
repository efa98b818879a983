/*
 * Exercises the resource reader on small program files built in memory and written to a temporary
 * folder. dos_program() puts resource lines behind a made-up image, raw_line() lays out a single
 * line byte by byte, and the fixture's scan() writes the file, opens it as 98 and returns the
 * reader. That reader fetches its text from file 98 on demand, so a test must finish with one
 * result before it scans the next program.
 */
#include "utilities/text_resource.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/dos_error.h"
#include "platform/temp_folder.h"
#include "tests/support/host_file.h"
#include "tests/support/station.h"
#include "tools/resource/text_resource_builder.h"

namespace orv {
namespace {

// A DOS program file of a 600-byte load image (2 pages, 88 bytes in the
// last), with resource behind it.
std::string dos_program(const std::string& resource) {
  std::string image = "MZ";
  // The explicit length keeps the zero bytes, which would otherwise end the string. Read low byte
  // first, the words are 88 and 2, and one full 512-byte page plus 88 bytes makes 600.
  image += std::string("\x58\x00\x02\x00", 4);
  image.resize(600, '\x90');
  return image + resource;
}

// One raw resource line: content padded to 76 columns, then columns 77-81.
std::string raw_line(const std::string& content, char mark = '|') {
  std::string line = content;
  // Content beyond 76 characters would be cut here. The mark lands in column 79, outside the
  // columns the reader returns, so its value cannot affect a result.
  line.resize(76, ' ');
  return line + "  " + mark + "\r\n";
}

class TextResourceTest : public ::testing::Test {
 protected:
  TextResource scan(const std::string& program_file, const std::vector<std::string>& tags) {
    folder.write("TEST0702.EXE", program_file);
    // A test may scan several programs, so the number is released before it is opened again.
    files().close(98);
    files().open(98, "TEST0702.EXE", dos::FileMode::kBinary);
    return TextResource::scan(files(), 98, tags);
  }
  dos::FileTable& files() { return station.files(); }

  // Must stay declared before station, whose initializer takes the folder's path.
  dos::TempFolder folder;
  test::Station station{folder.path()};
};

TEST_F(TextResourceTest, FindsSectionsBehindTheImageAndLoadsTheMessages) {
  const std::string built = resource::build_text_resource(
      "* MESS: 3\n\"Yes\"\n\"No \"\n  \"  Cash & Checks \" ; 12\n* DMEN: 1;\"Point of Sale Utilities Menu\"\n"
      "\"Item\"\n\"VOSK\";\"Loading\"\nENDOFILE\n",
      {"MESS", "DMEN"});
  // The bytes added behind the built resource are not reached, since scanning stops at the end
  // line.
  const TextResource r = scan(dos_program(built + "\r\n\r\n"), {"MESS", "DMEN"});
  const std::vector<std::string> messages = r.messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "Yes");
  EXPECT_EQ(messages[2], "No ");  // the blank inside the quotes is kept
  EXPECT_EQ(messages[3], "  Cash & Checks ");
  EXPECT_EQ(r.count("DMEN"), 1);
  // The blank stays because a four-letter key already ends with the colon in column 7.
  EXPECT_EQ(r.parameters("DMEN"), " 1;\"Point of Sale Utilities Menu\"");
  EXPECT_EQ(r.line("DMEN", 2).substr(0, 20), "\"VOSK\";\"Loading\"    ");
  EXPECT_EQ(r.line("DMEN", 2).size(), 76u);
  const ResourceMenu menu = r.menu();
  EXPECT_EQ(menu.title, "Point of Sale Utilities Menu");
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[1], "Item");
  EXPECT_EQ(menu.codes[1], "VOSK");
  EXPECT_EQ(menu.loading_messages[1], "Loading");
}

TEST_F(TextResourceTest, ThreeLetterKeysIncludeTheBlankAfterTheColon) {
  const std::string resource =
      raw_line("* DET:5;1", '*') + raw_line("\"wrong\"") + raw_line("ENDOFILE", '*');
  // The first seven characters are "* DET:5", which differ from the key "* DET: ", so the line is
  // not taken as a head.
  EXPECT_FALSE(scan(dos_program(resource), {"DET"}).has("DET"));
  const std::string both = raw_line("* DET:5;1", '*') + raw_line("* DET: 2;1", '*') + raw_line("\"a\"") +
                           raw_line("\"b\"") + raw_line("ENDOFILE", '*');
  const TextResource r = scan(dos_program(both), {"DET"});
  // The real head is at 682 and the end line at 925, so two lines are held and a count of 2 just
  // fits.
  EXPECT_EQ(r.count("DET"), 2);
  EXPECT_EQ(TextResource::section_key("DET"), "* DET: ");
  EXPECT_EQ(TextResource::section_key("MESS"), "* MESS:");
}

TEST_F(TextResourceTest, ALaterHeadOfTheSameKeyReplacesAnEarlierOne) {
  const std::string resource = raw_line("* MESS: 1", '*') + raw_line("\"first\"") + raw_line("* MESS: 1", '*') +
                               raw_line("\"second\"") + raw_line("ENDOFILE", '*');
  EXPECT_EQ(scan(dos_program(resource), {"MESS"}).messages()[1], "second");
}

TEST_F(TextResourceTest, MissingEndLineOrSectionIsAnError) {
  // Two lines behind the image make a 762-byte file, so the scan throws when it reaches position
  // 763.
  const std::string no_end = raw_line("* MESS: 1", '*') + raw_line("\"a\"");
  try {
    scan(dos_program(no_end), {"MESS"});
    ADD_FAILURE() << "no end line accepted";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kInputPastEnd);
  }
  // Scanning succeeds without the section; the error comes only when its messages are asked for.
  const TextResource r = scan(dos_program(raw_line("ENDOFILE", '*')), {"MESS"});
  EXPECT_FALSE(r.has("MESS"));
  EXPECT_THROW(r.messages(), dos::Error);
}

// A count is checked against the lines before the end line before any table
// is sized from it, so a damaged head ends the program at once with the
// resource error rather than asking for gigabytes or overflowing.
TEST_F(TextResourceTest, ACountTheLinesDoNotHoldIsAnError) {
  const std::string two_lines = raw_line("\"a\"") + raw_line("\"b\"");
  // With two lines held, 3 is the nearest count too large, and two menu items would need four
  // lines. 4294967298 is 2^32 + 2, which would pass as 2 if it were cut to 32 bits before the
  // comparison.
  for (const char* head : {"* MESS:1E10", "* MESS:99999999", "* MESS: 3", "* MESS: -1", "* MESS: 1E400",
                           "* MESS: 4294967298", "* DMEN:1000000000", "* DMEN: 2;\"Menu\""}) {
    const std::string tag = std::string(head).substr(2, 4);
    // The scan stays outside the try block, so that an error thrown there fails the test instead
    // of passing for the count error.
    const TextResource r = scan(dos_program(raw_line(head, '*') + two_lines + raw_line("ENDOFILE", '*')), {tag});
    try {
      if (tag == "MESS") r.messages();
      else r.menu();
      ADD_FAILURE() << head << " accepted";
    } catch (const dos::Error& e) {
      EXPECT_EQ(e.number(), dos::kInputPastEnd) << head;
    }
  }
  // The largest counts that fit are accepted: one menu item of two lines, then two messages of one
  // line.
  const TextResource fits = scan(dos_program(raw_line("* DMEN: 1;\"Menu\"", '*') + two_lines + raw_line("ENDOFILE", '*')), {"DMEN"});
  EXPECT_EQ(fits.menu().items.size(), 2u);
  const TextResource all = scan(dos_program(raw_line("* MESS: 2", '*') + two_lines + raw_line("ENDOFILE", '*')), {"MESS"});
  EXPECT_EQ(all.messages()[2], "b");
}

// The section heads that once sized tables from a count they did not hold,
// kept under tests/replay/resource: each ends with the resource error.
TEST_F(TextResourceTest, ReplayedHeadsEndWithTheResourceError) {
  for (const std::string& path : test::host_folder_files(std::string(ORV_SOURCE_DIR) + "/tests/replay/resource")) {
    std::string resource;
    std::istringstream lines(test::read_host_file(path));
    // The stored files are plain text lines, padded here to the fixed layout. The end line is
    // added below, so the expected error comes from reading the section.
    for (std::string line; std::getline(lines, line);) resource += raw_line(line, resource.empty() ? '*' : '|');
    const std::string tag = resource.substr(2, 4);
    const TextResource r = scan(dos_program(resource + raw_line("ENDOFILE", '*')), {tag});
    try {
      if (tag == "DMEN") r.menu();
      else r.messages();
      ADD_FAILURE() << path << " accepted";
    } catch (const dos::Error& e) {
      EXPECT_EQ(e.number(), dos::kInputPastEnd) << path;
    }
  }
}

}  // namespace
}  // namespace orv
