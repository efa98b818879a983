#include "shared/index/record_layout.h"

#include "platform/dos_error.h"

namespace orv {

namespace {

int element_pos(std::string_view name, int pos, int count, int stride, int i) {
  if (i < 1 || i > count)
    throw dos::Error(dos::kSubscriptOutOfRange,
                     std::string(name) + " element " + std::to_string(i));
  return pos + (i - 1) * stride;
}

int last_byte(const FieldSpec& f) { return f.pos + (f.count - 1) * f.stride + f.width - 1; }

}  // namespace

void BytesField::set(dos::Record& r, std::string_view value) const {
  std::string raw(value.substr(0, static_cast<size_t>(width)));
  raw.resize(static_cast<size_t>(width), '\0');
  r.set_text(pos, width, raw);
}

int Int16ArrayField::at(int i) const { return element_pos(name, pos, count, stride, i); }
int TextArrayField::at(int i) const { return element_pos(name, pos, count, stride, i); }
int LongArrayField::at(int i) const { return element_pos(name, pos, count, stride, i); }
int DoubleArrayField::at(int i) const { return element_pos(name, pos, count, stride, i); }

dos::Record blank_record(int length) {
  dos::Record r(length);
  r.assign(std::string(static_cast<size_t>(length), ' '));
  return r;
}

dos::Record blank_record(const RecordLayout& layout) { return blank_record(layout.length); }

std::vector<ByteRange> unnamed_ranges(const RecordLayout& layout) {
  std::vector<bool> named(static_cast<size_t>(layout.length) + 1, false);
  for (const FieldSpec& f : layout.fields)
    for (int e = 0; e < f.count; ++e)
      for (int b = 0; b < f.width; ++b) {
        const int at = f.pos + e * f.stride + b;
        if (at >= 1 && at <= layout.length) named[static_cast<size_t>(at)] = true;
      }
  std::vector<ByteRange> out;
  for (int b = 1; b <= layout.length; ++b) {
    if (named[static_cast<size_t>(b)]) continue;
    if (!out.empty() && out.back().last == b - 1)
      out.back().last = b;
    else
      out.push_back({b, b});
  }
  return out;
}

bool fields_fit(const RecordLayout& layout) {
  for (const FieldSpec& f : layout.fields)
    if (f.pos < 1 || f.width < 1 || f.count < 1 || last_byte(f) > layout.length) return false;
  return true;
}

}  // namespace orv
