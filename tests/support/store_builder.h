// Fixture builders: a store's data files made in a data folder through the
// same record layouts the programs read. A test adds divisions, tenders,
// clerks, accounts, customers, products, representatives and transactions,
// changes any field of what it added through the layout's field constants
// (every add returns the record), and writes the files. Every new record
// starts as blanks, so bytes no field names hold blanks, as the suite's own
// writers leave them. standard_store() fills a builder with a small store
// that holds a transaction of every type.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record.h"
#include "shared/index/sorted_index.h"

namespace dos {
class FileTable;
}

namespace orv::test {

class Station;

// Which run of a two-run index an entry goes to: run A is written sorted from
// record 202 (as a rebuild leaves it), run B through the addition rule.
enum class IndexRun { kA, kB };

// One transaction of PSBDY: the header, its items and payments, and the
// cash-customer details in PSHDR when it has them. The header's counts and
// PSHDR link are set from these when the file is written, unless
// keep_header_counts is set (to store bad counts on purpose).
struct Transaction {
  dos::Record header;
  std::deque<dos::Record> items;
  std::deque<dos::Record> payments;
  std::unique_ptr<dos::Record> cash_customer;
  bool keep_header_counts = false;

  // An item line: product code, description, quantity, unit price.
  dos::Record& item(std::string_view product, std::string_view description, float qty,
                    double price);
  // An item line of a stocked product as the sales program writes it: the
  // product line given, state-taxable, its unit cost half the price, and
  // the product's INVENT record (0 for a code the file does not hold).
  dos::Record& stocked_item(std::string_view product, float qty, double price, std::string_view product_line,
                            int16_t invent_record);
  // A payment by TENDER_CODE and amount.
  dos::Record& payment(int tender_code, double amount);
  // Typed-in cash-customer details (PSHDR).
  dos::Record& details(std::string_view name);
};

class StoreBuilder {
 public:
  StoreBuilder();
  ~StoreBuilder();

  // The PSCC settings record (defaults of a new file until changed).
  dos::Record& settings() { return settings_; }
  // A tender row of the set-up list (1-18): name, merchant number, G/L account.
  dos::Record& tender(int row, std::string_view name, std::string_view merchant_no,
                      std::string_view gl_account);
  // The Cash & Checks record's G/L account (CASH_BANK_ACCOUNT).
  dos::Record& cash_bank(std::string_view gl_account);

  // A SYSPARAM division record (one per division and profit centre).
  dos::Record& division(std::string_view code, std::string_view name, float tax_rate_a,
                        float tax_rate_b, std::string_view profit_center = "  ",
                        std::string_view profit_center_name = "");
  // The nine layout records of a form (base 0 the receipt, 20 the invoice),
  // written as SYSPARAM records base+130 .. base+138.
  void form_layout(int base, const std::array<dos::Record, 9>& records);
  // A clerk of SYSPASWD; the password is stored in the scrambled form with
  // the default key. The sign-on code and level are blank unless given.
  dos::Record& clerk(std::string_view password, std::string_view name, std::string_view code = "",
                     std::string_view level = "");

  // A GLACCTS account with its GLINDEX entry, no budget cell in use.
  dos::Record& account(std::string_view account_no, std::string_view name);
  // Gives the account (as account() returned it) its next budget cell for
  // division_key (division + profit centre) with a new GLBUDGET record, all
  // balances 0 and no entries; returns the record's number (from 1).
  int16_t budget_cell(dos::Record& account, std::string_view division_key);
  // The GLBUDGET record of that number, to set balances before writing.
  dos::Record& budget(int16_t record) { return budgets_.at(static_cast<size_t>(record - 1)); }
  // GLSPACCT special account k (1-15), flagged "@".
  dos::Record& special_account(int k, std::string_view account_no);
  // A GLSPACCT distribution rule.
  dos::Record& distribution_rule(std::string_view product_line_pattern,
                                 std::string_view sales_account, std::string_view cost_account,
                                 std::string_view profit_center = "  ");

  // The ARCUSTS header record (counts are set when written).
  dos::Record& customer_header() { return customer_header_; }
  // An ARCUSTS customer billed under its own code, with its ARINDEX entry.
  dos::Record& customer(std::string_view code, std::string_view name, IndexRun run = IndexRun::kA);

  // The inventory location of the products added from now on ("01"): each
  // location's products are written into its own INVENT and INDEX files,
  // numbered from record 1.
  void location(std::string_view loc) { location_ = std::string(loc); }
  // An INVENT product (unit factor 1, tax code "E") with its INDEX entry.
  dos::Record& product(std::string_view code, std::string_view description,
                       std::string_view product_line, IndexRun run = IndexRun::kA);
  // An index entry with no master record behind it: deleted (pointer below 1)
  // or pointing where it will.
  void product_index_entry(std::string_view code, int16_t pointer, IndexRun run);

  // An INPRLINE product line (the file is written only when one is added).
  dos::Record& product_line(std::string_view code);

  // An ARTERM customer term and an ARTYPE customer type (each file is written
  // only when one is added).
  dos::Record& term(std::string_view description, int16_t value_1, int16_t value_2);
  dos::Record& customer_type(std::string_view description);

  // An INSERIAL detail record appended as the next record (numbered from 1):
  // row and column labels, kind, quantity A, and the record it chains to.
  dos::Record& serial(std::string_view product, std::string_view row_label, std::string_view column_label,
                      int16_t kind, float qty_a, int32_t next);
  int32_t serial_count() const { return static_cast<int32_t>(serials_.size()); }

  // Records of the files posting writes, appended after their count
  // record (record 1, its count set when written), amounts 0, other bytes
  // blank; each returns the record and its number. An open item of ARBKET
  // (ARB_RATE 1, chained by nobody: the caller links it); a customer's
  // sales of ARSALE<year_suffix>; a product's history of
  // INSA<loc><year_suffix>.
  struct Added {
    dos::Record& record;
    int16_t number;
  };
  Added open_item(std::string_view customer);
  Added customer_sales(std::string_view year_suffix, std::string_view customer);
  Added product_history(std::string_view year_suffix, std::string_view product);

  // An ARSALREP representative record.
  dos::Record& rep(std::string_view code, std::string_view name,
                   std::string_view commission_method = "2", std::string_view pattern = "???");

  // A transaction appended to PSBDY: type letter, invoice number (right-
  // justified to 6), date yymmdd. Clerk: the first clerk's stored password.
  Transaction& transaction(char type, std::string_view invoice_no, std::string_view date);
  // The PSBDY record number the transaction's header will have when written
  // (counting the items and payments of the transactions before it).
  int32_t header_record_of(const Transaction& t) const;
  // The kept posted layaways count of PSBDY record 1.
  void posted_layaway_count(int16_t count) { posted_layaways_ = count; }

  // Writes every file of the store into the open data folder of files:
  // PSCC, SYSPARAM, SYSPASWD, GLACCTS, GLINDEX, GLSPACCT, ARCUSTS, ARINDEX,
  // INVENT<loc>, INDEX<loc>, ARSALREP, INPRLINE, ARTERM and ARTYPE (these
  // three when they have entries), PSBDY, PSHDR and INSERIAL, and GLBUDGET,
  // ARBKET, ARSALE<yy> and INSA<loc><yy> when they hold records (each .RND),
  // using file numbers 200-220 and closing them again.
  void write(dos::FileTable& files) const;
  // The same into a host folder (drive C of a station of its own).
  void write(const std::string& folder) const;

 private:
  struct Indexed {
    dos::Record master;
    IndexRun run;
    std::string location;  // products only
  };
  struct LooseEntry {
    std::string key;
    int16_t pointer;
    IndexRun run;
  };
  void write_transactions(dos::FileTable& files) const;
  void write_ledger(dos::FileTable& files) const;
  void write_system(dos::FileTable& files) const;
  void write_posting_files(dos::FileTable& files) const;

  dos::Record settings_;
  std::vector<dos::Record> tender_rows_;  // records 1-20, index = record - 1
  std::deque<dos::Record> divisions_;
  std::vector<std::pair<int, std::array<dos::Record, 9>>> form_layouts_;
  std::deque<dos::Record> serials_;
  std::deque<dos::Record> clerks_;
  std::deque<dos::Record> accounts_;
  std::deque<dos::Record> budgets_;
  std::deque<dos::Record> open_items_;
  std::map<std::string, std::deque<dos::Record>> customer_sales_;   // by year suffix
  std::map<std::string, std::deque<dos::Record>> product_history_;  // by year suffix
  std::vector<dos::Record> special_accounts_;  // records 2-16
  std::deque<dos::Record> rules_;
  dos::Record customer_header_;
  std::deque<Indexed> customers_;
  std::string location_ = "01";
  std::deque<Indexed> products_;
  std::vector<LooseEntry> loose_product_entries_;
  std::deque<dos::Record> reps_;
  std::deque<dos::Record> product_lines_;
  std::deque<dos::Record> terms_;
  std::deque<dos::Record> types_;
  std::deque<Transaction> transactions_;
  int16_t posted_layaways_ = 0;
};

// A small store: divisions 01 (two profit centres) and 02, tenders VISA and
// MasterCard with the cash bank, two clerks, accounts with a bank among the
// special accounts, the cash customer and two others, products (among them
// the non-stock "NON"), two representatives, and one transaction of every
// type S, R, L, D, P, C, G and X with items and payments, one with cash-
// customer details and one voided.
void standard_store(StoreBuilder& store);

}  // namespace orv::test
