// An outside model of the size and serial quantity grid printed under each
// item of an invoice, written from the grid's rules alone (none of the
// printing code or of the record layouts: the INSERIAL and INVENT bytes are
// written at their offsets here): the chain walked from the product's head,
// the kinds counted for this invoice with quantity A or B, cells added up by
// row and column label, the widths, the cells per line and the pairs of label
// and quantity lines. Generated chains on invoices of several items are held
// against what the printer receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "reprint/print/print_test_support.h"
#include "tests/support/golden.h"
#include "tests/support/report_model.h"

namespace orv::reprint {
namespace {

namespace model = orv::test::model;

struct SerialRecord {
  std::string row, column, customer, invoice, second;
  float qty_a = 0, qty_b = 0;
  int kind = 0;
  int32_t next = 0;
};

// A product's item on the invoice and the chain its INVENT record starts.
struct ChainedItem {
  std::string code, description;
  int32_t head = 0;
};

struct GridCase {
  int rows_limit = 1024, cols_limit = 1;  // after the options' rule
  std::string options;                    // INVENTORY_OPTIONS
  std::vector<SerialRecord> records;      // INSERIAL records 1..n
  std::vector<ChainedItem> items;
  std::string invoice = "401";
};

std::string rjust(const std::string& t, size_t w) { return t.size() >= w ? t : std::string(w - t.size(), ' ') + t; }
std::string ljust(const std::string& t, size_t w) { return t.size() >= w ? t : t + std::string(w - t.size(), ' '); }

// A cell's quantity text: its value plus the quantity, rounded to 4 places
// and kept as a single, as decimal text without the leading blank.
std::string added(const std::string& cell, float qty) {
  const double sum = model::round_to(model::val(cell) + static_cast<double>(qty), 4);
  return model::trim(model::str_number(static_cast<float>(sum), true));
}

// The lines printed under one item, flush by flush (a flush that prints
// nothing is an empty group: a fixed form's page may end at it all the same).
std::vector<std::vector<std::string>> grid_groups(const GridCase& g, const ChainedItem& item) {
  const std::string match_1 = "CASH  ", match_2 = rjust(g.invoice, 6), match_3 = match_2;
  std::vector<std::string> row_labels, col_labels;                // raw labels, counted rows and columns
  std::vector<std::vector<std::string>> cells;                   // [row][column] quantity texts
  size_t label_width = 0, cell_width = 0, widest = 0;
  bool any_quantity = false;
  int steps = 0;
  for (int32_t at = item.head; at > 0 && steps < static_cast<int>(g.records.size()); ++steps) {
    const SerialRecord& r = g.records[static_cast<size_t>(at - 1)];
    at = r.next;
    int kind = r.kind;
    bool counted = false;
    bool use_b = false;
    const bool by_document = r.invoice == match_2 || r.second == match_3;
    switch (kind) {
      case 9: counted = by_document; break;
      case 14: counted = by_document; use_b = true; break;
      case 13: case 32: case 21: counted = r.customer == match_1 && r.invoice == match_2; break;
      case 11: case 22: case 12: counted = r.second == match_3; use_b = true; break;
      default: counted = false;  // kind 1 only when every record is asked for
    }
    if (!counted) continue;
    auto row = std::find(row_labels.begin(), row_labels.end(), r.row);
    auto col = std::find(col_labels.begin(), col_labels.end(), r.column);
    // labels past the grid's limits are passed over
    if (row == row_labels.end() && static_cast<int>(row_labels.size()) >= g.rows_limit) continue;
    if (col == col_labels.end() && static_cast<int>(col_labels.size()) >= g.cols_limit) continue;
    const size_t i = static_cast<size_t>(row - row_labels.begin());
    const size_t j = static_cast<size_t>(col - col_labels.begin());
    if (row == row_labels.end()) {
      row_labels.push_back(r.row);
      cells.emplace_back(col_labels.size());
    }
    if (col == col_labels.end()) {
      col_labels.push_back(r.column);
      for (auto& cs : cells) cs.resize(col_labels.size());
    }
    const float qty = use_b ? r.qty_b : r.qty_a;
    cells[i][j] = added(cells[i][j], qty);
    if (model::round_to(static_cast<double>(qty), 4) != 0) any_quantity = true;
    label_width = std::max(label_width, model::trim(r.row).size());
    cell_width = std::max(cell_width, model::trim(r.column).size());
    widest = std::max(widest, cells[i][j].size());
  }
  std::vector<std::vector<std::string>> groups;
  if (!any_quantity) return groups;
  cell_width = std::max(cell_width, widest);
  const size_t per_line = (36 - label_width) / (cell_width + 1);
  std::string labels, values;
  size_t count = 0;
  auto flush = [&] {
    std::vector<std::string>& lines = groups.emplace_back();
    for (std::string* t : {&labels, &values}) {
      std::string s = model::rtrim(*t);
      if (s.size() + cell_width <= 35) s = std::string(cell_width + 1, ' ') + s;
      if (!model::trim(s).empty()) lines.push_back(s);
    }
    labels.clear();
    values.clear();
    count = 0;
  };
  for (size_t i = 0; i < row_labels.size(); ++i) {
    const std::string row_label = ljust(model::trim(row_labels[i]), label_width);
    bool row_empty = true;
    for (const std::string& c : cells[i])
      if (model::val(c) != 0) row_empty = false;
    for (size_t j = 0; j <= col_labels.size(); ++j) {
      const std::string col_label = j == 0 ? "" : rjust(model::trim(col_labels[j - 1]), cell_width);
      // a cell of neither a row nor a column label; the labels stand padded
      // to their widths by now, so only a row label of width 0 is empty
      if (row_label.empty() && col_label.empty()) continue;
      const std::string qty = j == 0 ? "" : rjust(cells[i][j - 1], cell_width);
      const bool shown = j == 0 ? !row_empty : model::val(qty) != 0;
      if (!shown) continue;
      if (labels.empty()) {
        if (j == 0) {
          labels = row_label + " ";
          values = std::string(label_width + 1, ' ');
        } else {
          labels = std::string(label_width + 1, ' ') + col_label + " ";
          values = std::string(label_width + 1, ' ') + qty + " ";
        }
      } else {
        labels += col_label + " ";
        values += qty + " ";
      }
      if (++count == per_line) flush();
    }
    flush();
  }
  return groups;
}

std::vector<std::string> grid_lines(const GridCase& g, const ChainedItem& item) {
  std::vector<std::string> lines;
  for (const auto& group : grid_groups(g, item)) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

// A fixed form of `form_lines` lines whose body starts at `first_line` and
// holds `most` lines: the grid under an item printed on the body's first
// line, and at each flush that finds the body full the rest of the page and
// the lines above the body of the next page, left empty (no heading there).
std::vector<std::string> grid_on_pages(const GridCase& g, const ChainedItem& item, int form_lines, int first_line,
                                       int most) {
  std::vector<std::string> out;
  int line = first_line;  // the item's
  for (const auto& group : grid_groups(g, item)) {
    for (const std::string& l : group) {
      out.push_back(l);
      ++line;
    }
    if (line - first_line + 1 >= most) {
      for (int k = line + 1; k <= form_lines; ++k) out.emplace_back();
      for (int k = 1; k < first_line; ++k) out.emplace_back();
      line = first_line - 1;
    }
  }
  return out;
}

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(bytes.substr(from, at - from));
  lines.push_back(bytes.substr(from));
  return lines;
}

std::string describe(const GridCase& g) {
  std::string t = "rows limit " + std::to_string(g.rows_limit) + ", columns limit " + std::to_string(g.cols_limit) + "\n";
  for (size_t k = 0; k < g.records.size(); ++k) {
    const SerialRecord& r = g.records[k];
    t += "  " + std::to_string(k + 1) + ": [" + r.row + "] [" + r.column + "] kind " + std::to_string(r.kind) + " [" +
         r.customer + "] [" + r.invoice + "] [" + r.second + "] A " + model::str_number(r.qty_a, true) + " B " +
         model::str_number(r.qty_b, true) + " next " + std::to_string(r.next) + "\n";
  }
  for (const ChainedItem& i : g.items) t += "  item " + i.description + " head " + std::to_string(i.head) + "\n";
  return t;
}

GridCase generated(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  GridCase g;
  g.invoice = std::to_string(400 + seed % 500);
  const std::string match = rjust(g.invoice, 6);
  // the limits: 1-6, or a value outside 1..1024 (1024 rows, 1 column)
  const int16_t rows = rng() % 4 == 0 ? int16_t{0} : static_cast<int16_t>(1 + rng() % 6);
  const int16_t cols = rng() % 4 == 0 ? int16_t{2000} : static_cast<int16_t>(1 + rng() % 12);
  g.rows_limit = rows >= 1 && rows <= 1024 ? rows : 1024;
  g.cols_limit = cols >= 1 && cols <= 1024 ? cols : 1;
  g.options = std::string(12, ' ') + pick(std::vector<std::string>{"S", "L", "C"});
  for (int16_t v : {rows, cols}) {
    g.options += static_cast<char>(v & 0xff);
    g.options += static_cast<char>((v >> 8) & 0xff);
  }
  const std::vector<std::string> row_pool = {"S", "M", "L", "XL", "10", "LARGE1", "SIXTEEN-LETTERS!", ""};
  const std::vector<std::string> col_pool = {"RED", "BLUE", "GREEN", "W30", "W31", "NAVY", "", "SN-0000012345678"};
  const std::vector<int> kinds = {1, 9, 14, 13, 32, 21, 11, 22, 12, 13, 9, 2, 0};
  const std::vector<float> quantities = {0, 1, 1, 2, 3, 0.5f, 0.25f, -1, 12, 100, 1.0f / 3, 1234567};
  const int items = 1 + static_cast<int>(rng() % 4);
  for (int k = 1; k <= items; ++k) {
    ChainedItem item{"P" + std::to_string(k), "Item number " + std::to_string(k), 0};
    // some chains are a few rows of many columns of this invoice, so that
    // rows run over their pair of lines
    const bool dense = rng() % 3 == 0;
    const int n = dense ? 8 + static_cast<int>(rng() % 12) : rng() % 5 == 0 ? 0 : static_cast<int>(rng() % 14);
    const int dense_width = 1 + static_cast<int>(rng() % 5);
    std::vector<int32_t> numbers;
    for (int r = 0; r < n; ++r) {
      SerialRecord s;
      s.row = pick(row_pool);
      s.column = pick(col_pool);
      s.kind = pick(kinds);
      if (dense) {
        s.row = row_pool[rng() % 4 == 0 ? rng() % 3 : 0];
        s.column = "C" + std::string(static_cast<size_t>(dense_width - 1), '0') + std::to_string(rng() % 12);
        s.kind = 13;
      }
      s.customer = rng() % 4 == 0 ? "C99999" : "CASH  ";
      s.invoice = rng() % 4 == 0 ? "   999" : match;
      s.second = rng() % 2 == 0 ? match : std::string(rng() % 2 == 0 ? "      " : "   998");
      s.qty_a = pick(quantities);
      s.qty_b = pick(quantities);
      if (dense && rng() % 4 != 0) {
        s.customer = "CASH  ";
        s.invoice = match;
      }
      g.records.push_back(s);
      numbers.push_back(static_cast<int32_t>(g.records.size()));
    }
    std::shuffle(numbers.begin(), numbers.end(), rng);  // the chain in any order of the file
    for (size_t r = 0; r + 1 < numbers.size(); ++r) g.records[static_cast<size_t>(numbers[r] - 1)].next = numbers[r + 1];
    if (!numbers.empty()) item.head = numbers.front();
    g.items.push_back(item);
  }
  return g;
}

// The case's store: the chains in INSERIAL at the offsets of its records,
// each product's chain head at bytes 251-254 of its INVENT record, and a
// cash sale of one of each.
void write_store(test::PrintFixture& f, const GridCase& g) {
  f.matrix = true;
  f.block.INVENTORY_OPTIONS = g.options;
  for (const SerialRecord& s : g.records) {
    dos::Record& r = f.store.serial("", "", "", 0, 0, 0);
    r.set_text(15, 16, s.row);
    r.set_text(31, 16, s.column);
    r.set_text(47, 6, s.customer);
    r.set_text(53, 6, s.invoice);
    r.set_text(59, 6, s.second);
    r.set_f32(65, s.qty_a);
    r.set_f32(69, s.qty_b);
    r.set_i16(73, static_cast<int16_t>(s.kind));
    r.set_i32(75, s.next);
  }
  orv::test::Transaction& t = f.store.transaction('S', g.invoice, "961221");
  for (const ChainedItem& item : g.items) {
    f.store.product(item.code, item.description, "CL1").set_i32(251, item.head);
    t.item(item.code, item.description, 1, 1.00);
  }
  t.payment(TENDER_CODE::CASH, static_cast<double>(g.items.size()));
}

class SerialGridModel : public ::testing::Test {
 protected:
  // form_lines 0: the invoice of variable length; else a fixed invoice of
  // that many lines, its body from first_line, most lines to the body.
  void check(const GridCase& g, int form_lines = 0, int first_line = 19, int most = 10) {
    test::PrintFixture f(false);
    write_store(f, g);
    f.invoice.MAX_DETAIL_LINES = 0;  // one page however long the grids
    if (form_lines > 0) {
      f.invoice.FORM_LINES = static_cast<int16_t>(form_lines);
      f.invoice.FIRST_DETAIL_LINE = static_cast<int16_t>(first_line);
      f.invoice.MAX_DETAIL_LINES = static_cast<int16_t>(most);
    }
    f.write(&f.receipt, &f.invoice);
    const std::vector<std::string> lines = printed_lines(f.print(g.invoice, 20));
    if (form_lines > 0) {
      // one item: its line is the body's first on page 1
      const size_t item = static_cast<size_t>(first_line - 1);
      ASSERT_LT(item, lines.size());
      ASSERT_NE(lines[item].find(g.items[0].description), std::string::npos)
          << "the item is not on line " << first_line << "\n" << describe(g);
      const std::vector<std::string> want = grid_on_pages(g, g.items[0], form_lines, first_line, most);
      const std::vector<std::string> got(lines.begin() + static_cast<ptrdiff_t>(item + 1),
                                         lines.begin() + static_cast<ptrdiff_t>(std::min(lines.size(), item + 1 + want.size())));
      if (got != want) {
        std::string text = "form of " + std::to_string(form_lines) + " lines, body from " + std::to_string(first_line) +
                           ", " + std::to_string(most) + " lines\nmodel:\n";
        for (const std::string& l : want) text += "|" + l + "|\n";
        text += "printed:\n";
        for (const std::string& l : got) text += "|" + l + "|\n";
        ADD_FAILURE() << text << describe(g);
      }
      return;
    }
    // Under each item's line, up to the next item's or the totals' rule.
    size_t at = 0;
    for (size_t k = 0; k < g.items.size(); ++k) {
      while (at < lines.size() && lines[at].find(g.items[k].description) == std::string::npos) ++at;
      ASSERT_LT(at, lines.size()) << "no line of " << g.items[k].description << "\n" << describe(g);
      std::vector<std::string> got;
      for (++at; at < lines.size(); ++at) {
        const bool next_item = k + 1 < g.items.size() && lines[at].find(g.items[k + 1].description) != std::string::npos;
        if (next_item || lines[at].find("----------") != std::string::npos) break;
        got.push_back(lines[at]);
      }
      const std::vector<std::string> want = grid_lines(g, g.items[k]);
      if (got != want) {
        std::string text = "under " + g.items[k].description + "\nmodel:\n";
        for (const std::string& l : want) text += "|" + l + "|\n";
        text += "printed:\n";
        for (const std::string& l : got) text += "|" + l + "|\n";
        ADD_FAILURE() << text << describe(g);
        return;
      }
    }
  }
};

TEST_F(SerialGridModel, GeneratedChainsPrintTheGridsOfTheModel) {
  for (unsigned seed = 1; seed <= 160; ++seed) {
    check(generated(seed));
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

// One item on fixed invoices whose body is full after 1 to 12 lines: the
// grid goes on over as many pages as it needs, from the body's first line.
TEST_F(SerialGridModel, AGridPastTheBodyGoesOnOnTheNextPages) {
  for (unsigned seed = 1; seed <= 120; ++seed) {
    GridCase g = generated(seed);
    g.items.resize(1);
    std::mt19937 rng(seed);
    const int first_line = std::array{17, 19, 21}[rng() % 3];
    const int form_lines = std::array{40, 42, 50}[rng() % 3];
    check(g, form_lines, first_line, 1 + static_cast<int>(rng() % 12));
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

// An item that fills the body: the first row of its grid ends the page even
// when it shows nothing (its quantity 0), so the next row goes to the next
// page instead of past the body.
TEST_F(SerialGridModel, ARowShowingNothingEndsAFullPageToo) {
  GridCase g;
  g.options = std::string(12, ' ') + "S" + std::string("\x14\x00\x05\x00", 4);
  g.rows_limit = 20;
  g.cols_limit = 5;
  SerialRecord zero{"M", "RED", "CASH  ", "   401", "", 0, 0, 13, 2};
  SerialRecord two{"S", "RED", "CASH  ", "   401", "", 2, 0, 13, 0};
  g.records = {zero, two};
  g.items = {{"P1", "Item number 1", 1}};
  const std::vector<std::string> pages = grid_on_pages(g, g.items[0], 42, 19, 1);
  // the page ends at the empty row: row S from line 19 of page 2
  ASSERT_GT(pages.size(), 42u);
  EXPECT_EQ(pages[0], "");
  EXPECT_EQ(pages[23 + 18], "    S RED");
  check(g, 42, 19, 1);
}

// Grids on fixed invoices, the printer out of paper at one write and waited
// for: the invoice prints as it does without, every byte once.
TEST_F(SerialGridModel, APrinterWaitedForAmidTheGridsPrintsTheInvoiceOnce) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const GridCase g = generated(seed);
    std::mt19937 rng(seed * 104729);
    test::PrintFixture f(false);
    write_store(f, g);
    f.invoice.FORM_LINES = static_cast<int16_t>(std::array{40, 42, 50}[rng() % 3]);
    f.invoice.FIRST_DETAIL_LINE = static_cast<int16_t>(std::array{17, 19, 21}[rng() % 3]);
    f.invoice.MAX_DETAIL_LINES = static_cast<int16_t>(1 + rng() % 8);
    f.write(&f.receipt, &f.invoice);
    const std::string clean = f.print(g.invoice, 20);
    test::WaitingHandler handler;
    f.statements.arm(&handler);
    const int at = static_cast<int>(rng() % 300);
    f.m.devices.fail_writes(f.device, dos::kOutOfPaper, 1, at);
    const std::string waited = f.print(g.invoice, 20);
    f.statements.arm(nullptr);
    if (handler.refused == 0) continue;  // the job had fewer writes
    ASSERT_EQ(orv::test::printed_text(waited), orv::test::printed_text(clean))
        << "seed " << seed << ", out of paper at write " << at << "\n" << describe(g);
  }
}

// Several items on a fixed invoice: each page takes at most `most` items,
// the body ends after the item that fills it (a new page with the heading
// follows), and a grid that fills it goes on from the body's first line of a
// page without the heading. The body's lines of every page, the empty lines
// that end a page and the heading's place on a page without it are held
// against the printout; the item lines are known by their descriptions.
TEST_F(SerialGridModel, ItemsAndTheirGridsOverThePagesOfAFixedInvoice) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    const GridCase g = generated(seed);
    std::mt19937 rng(seed * 7919);
    const int first = std::array{17, 19, 21}[rng() % 3];
    const int form_lines = std::array{40, 42, 50}[rng() % 3];
    const int most = 1 + static_cast<int>(rng() % 8);
    const int separator = 1 + static_cast<int>(rng() % 3);  // an empty line, a printed line, nothing
    test::PrintFixture f(false);
    write_store(f, g);
    f.invoice.DETAIL_SEPARATOR = static_cast<int16_t>(separator);
    f.invoice.FORM_LINES = static_cast<int16_t>(form_lines);
    f.invoice.FIRST_DETAIL_LINE = static_cast<int16_t>(first);
    f.invoice.MAX_DETAIL_LINES = static_cast<int16_t>(most);
    f.write(&f.receipt, &f.invoice);
    const std::vector<std::string> lines = printed_lines(f.print(g.invoice, 20));

    // What stands where: (printed line index, text); an item's text is its
    // description, found in the line.
    struct Expected {
      size_t at;
      std::string text;
      bool item;
    };
    std::vector<Expected> want;
    size_t page_start = 0;  // index of the page's line 1
    int line = first - 1;   // the page's lines sent
    const auto blank_to = [&](int last) {
      for (; line < last; ++line) want.push_back({page_start + static_cast<size_t>(line), "", false});
    };
    const auto full = [&] { return line - first + 1 >= most; };
    size_t done = 0;
    while (done < g.items.size()) {
      const size_t n = std::min(g.items.size() - done, static_cast<size_t>(most));
      for (size_t i = 0; i < n; ++i) {
        const ChainedItem& item = g.items[done + i];
        want.push_back({page_start + static_cast<size_t>(line++), item.description, true});
        if (separator != 3)
          want.push_back({page_start + static_cast<size_t>(line++), separator == 2 ? std::string(79, '-') : "", false});
        for (const auto& group : grid_groups(g, item)) {
          for (const std::string& l : group) want.push_back({page_start + static_cast<size_t>(line++), l, false});
          if (full()) {  // on over the page, below an empty heading
            blank_to(form_lines);
            page_start += static_cast<size_t>(form_lines);
            line = 0;
            blank_to(first - 1);
          }
        }
        if (full()) {
          done += i + 1;
          goto next_page;
        }
      }
      done += n;
    next_page:
      if (done < g.items.size()) {
        blank_to(form_lines);
        page_start += static_cast<size_t>(form_lines);
        line = first - 1;  // the heading's lines, not held here
      }
    }
    for (const Expected& e : want) {
      const bool ok = e.at < lines.size() && (e.item ? lines[e.at].find(e.text) != std::string::npos : lines[e.at] == e.text);
      if (!ok) {
        std::string text = "seed " + std::to_string(seed) + ": form of " + std::to_string(form_lines) +
                           " lines, body from " + std::to_string(first) + ", " + std::to_string(most) +
                           " lines, separator " + std::to_string(separator) + "; page " + std::to_string(e.at / static_cast<size_t>(form_lines) + 1) + " line " +
                           std::to_string(e.at % static_cast<size_t>(form_lines) + 1) + ": model |" + e.text +
                           "|, printed |" + (e.at < lines.size() ? lines[e.at] : std::string("(none)")) + "|\n";
        for (size_t k = 0; k < lines.size(); ++k)
          text += std::to_string(k % static_cast<size_t>(form_lines) + 1) + "|" + lines[k] + "\n";
        ADD_FAILURE() << text << describe(g);
        return;
      }
    }
  }
}

}  // namespace
}  // namespace orv::reprint
