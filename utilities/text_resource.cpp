/*
 * Locates sections of text lines behind an executable's load image and reads their fields. One
 * pass in scan() keeps only byte positions, those of the heads and of the end line. The other
 * readers go back to the file through content_at() on each call, so the file table must outlive
 * the object and the file must stay open under the same number. Tables are sized only after
 * entry_count() has checked the head's count.
 */
#include "utilities/text_resource.h"

#include "platform/dos_error.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"

namespace orv {

namespace {

constexpr std::string_view kEndLine = "ENDOFILE";

}  // namespace

std::string TextResource::section_key(std::string_view tag) {
  return "* " + std::string(tag) + (tag.size() == 3 ? ": " : ":");
}

TextResource TextResource::scan(dos::FileTable& files, int file, const std::vector<std::string>& tags) {
  TextResource resource;
  resource.files_ = &files;
  resource.file_ = file;
  const std::string header = files.get_bytes(file, 1, static_cast<int>(kExecutableHeaderBytes));
  const int64_t size = files.lof(file);
  // Positions are 1-based: behind a 600-byte image the lines start at 601, 682 and 763. The loop
  // has no condition, so without the size test a resource lacking its end line would never stop
  // it.
  for (int64_t p = FNEXELEN(header) + 1;; p += kLineLength) {
    if (p > size) throw dos::Error(dos::kInputPastEnd, "the text resource has no ENDOFILE line");
    const std::string line = rtrim_text(resource.content_at(p));
    if (line == kEndLine) {
      resource.end_ = p;
      break;
    }
    for (const auto& tag : tags) {
      if (line.compare(0, 7, section_key(tag)) == 0) resource.heads_[tag] = p;
    }
  }
  return resource;
}

std::string TextResource::content_at(int64_t position) const {
  return files_->get_bytes(file_, position, kContentColumns);
}

int64_t TextResource::head_position(std::string_view tag) const {
  const auto found = heads_.find(std::string(tag));
  // This also stops a default-constructed object, whose map is empty, before its null files_ is
  // used.
  if (found == heads_.end()) {
    throw dos::Error(dos::kInputPastEnd, "the text resource has no section " + std::string(tag));
  }
  return found->second;
}

std::string TextResource::parameters(std::string_view tag) const {
  return rtrim_text(content_at(head_position(tag)).substr(7));
}

int TextResource::count(std::string_view tag) const { return entry_count(tag, 1); }

int TextResource::lines_held(std::string_view tag) const {
  // Lines of later sections count too. With the head at 601 and the end line at 844, 243 / 81 - 1
  // gives 2.
  return static_cast<int>((end_ - head_position(tag)) / kLineLength - 1);
}

int TextResource::entry_count(std::string_view tag, int lines_per_entry) const {
  const std::string field = FNFIELD(parameters(tag), 1);
  const double value = basic_val(field);
  const int64_t lines = lines_held(tag);
  // Written as a test that a NaN fails too.
  if (!(value >= 0 && value * lines_per_entry <= static_cast<double>(lines))) {
    throw dos::Error(dos::kInputPastEnd, "the text resource section " + std::string(tag) + " counts \"" +
                                             field + "\" entries but holds " + std::to_string(lines) + " lines");
  }
  return static_cast<int>(value);
}

std::string TextResource::line(std::string_view tag, int k) const {
  // k is not checked here; messages() and menu() keep it within a checked count.
  return content_at(head_position(tag) + int64_t{k} * kLineLength);
}

std::vector<std::string> TextResource::messages() const {
  const int n = count("MESS");
  std::vector<std::string> out(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) out[static_cast<size_t>(k)] = FNFIELD(line("MESS", k), 1);
  return out;
}

ResourceMenu TextResource::menu() const {
  ResourceMenu menu;
  menu.title = FNFIELD(parameters("DMEN"), 2);
  const size_t n = static_cast<size_t>(entry_count("DMEN", 2));
  menu.items.assign(n + 1, "");
  menu.codes.assign(n + 1, "");
  menu.loading_messages.assign(n + 1, "");
  for (size_t i = 1; i <= n; ++i) {
    const int first = static_cast<int>(2 * i - 1);
    menu.items[i] = FNFIELD(line("DMEN", first), 1);
    const std::string second = line("DMEN", first + 1);
    menu.codes[i] = FNFIELD(second, 1);
    menu.loading_messages[i] = FNFIELD(second, 2);
  }
  return menu;
}

}  // namespace orv
