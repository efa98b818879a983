#include "tools/demo/demo_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "forms/form_layout.h"
#include "forms/standard_layout.h"
#include "platform/temp_folder.h"
#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/program_resource.h"
#include "tests/support/station.h"

namespace orv::demo {

uint64_t DemoRandom::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int DemoRandom::between(int low, int high) {
  return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
}

namespace {

using test::IndexRun;
using test::StoreBuilder;
using test::Transaction;

// A product as the day's sales use it.
struct Product {
  std::string code, description, line;
  double price;
};

std::string numbered(const char* prefix, int n, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, n);
  return text;
}

void company(StoreBuilder& store) {
  store.tender(1, "VISA", "4500112233", "110100");
  store.tender(2, "MasterCard", "5100445566", "110200");
  store.tender(3, "American Express", "3700778899", "110300");
  store.cash_bank("101000");
  // A sale is posted as it is made, then printed; the rest of the day is
  // posted in one batch run from the menu.
  pscc::GL_REALTIME.set(store.settings(), "Y");

  store.division("01", "Lakeside Main Store", 7.0f, 6.0f, "AA", "Front counter");
  sysparam::PROFIT_CENTER_FLAG.set(store.division("01", "Lakeside Main Store", 7.0f, 0.0f, "BB", "Rental desk"), "Y");
  store.division("02", "Lakeside Harbour Store", 7.0f, 5.0f, "  ", "");

  for (const DemoClerk& c : kClerks) store.clerk(c.password, c.name, c.code, c.level);
}

void ledger(StoreBuilder& store) {
  static const std::pair<const char*, const char*> kAccounts[] = {
      {"101000", "Bank - operating"},       {"101500", "Bank - Canadian funds"},
      {"110100", "VISA clearing"},          {"110200", "MasterCard clearing"},
      {"110300", "American Express clearing"}, {"120000", "Accounts receivable"},
      {"130000", "Inventory"},              {"210000", "City tax payable"},
      {"210500", "City tax payable - other"}, {"220000", "State tax payable"},
      {"230000", "Deposits and gift certificates"}, {"400000", "Sales - other"},
      {"400100", "Sales - hardware"},       {"400200", "Sales - plumbing"},
      {"400300", "Rental income"},          {"500000", "Cost of sales - other"},
      {"500100", "Cost of sales - hardware"}, {"500200", "Cost of sales - plumbing"},
      {"500300", "Cost of rentals"},        {"510000", "Store expenses"},
      {"530000", "Card discounts and coupons"}, {"540000", "Exchange differences"}};
  // Every account keeps its balances per division and profit centre.
  for (const auto& [no, name] : kAccounts) {
    dos::Record& account = store.account(no, name);
    for (const char* key : {"01AA", "01BB", "02  "}) store.budget_cell(account, key);
  }
  static const std::pair<int, const char*> kSpecial[] = {
      {1, "101000"}, {2, "101500"}, {6, "120000"},  {7, "530000"},  {8, "220000"},  {9, "210000"},
      {10, "210500"}, {12, "130000"}, {13, "230000"}, {14, "101000"}, {15, "540000"}};
  for (const auto& [k, no] : kSpecial) store.special_account(k, no);
  store.distribution_rule("HW?", "400100", "500100");
  store.distribution_rule("PL?", "400200", "500200");
  store.distribution_rule("R??", "400300", "500300");
  store.distribution_rule("???", "400000", "500000");
}

// A customer's name, address and telephone, as the receivables file holds
// them and a clerk types them in for a layaway.
struct Customer {
  std::string name, street, town, phone;
};
using Customers = std::map<std::string, Customer>;

Customers customers(StoreBuilder& store, DemoRandom& random) {
  static const char* const kStreets[] = {"Mill Lane", "Shore Road", "Quarry Road", "Harbour Street", "Birch Avenue",
                                         "Ridge Road", "Main Street", "Orchard Way", "Pine Crescent"};
  static const char* const kTowns[] = {"Lakeside", "North Lakeside", "Harbourview", "Stonebridge"};
  Customers out;
  static const char* const kFirst[] = {"Alder", "Birch", "Cedar", "Harbour", "Lakeview", "Maple", "North",
                                       "Pine", "Ridge", "River", "Stone", "Willow", "West", "Summit"};
  static const char* const kKind[] = {"Builders", "Contracting", "Farms", "Hardware", "Homes", "Landscaping",
                                      "Marina", "Plumbing", "Renovations", "Woodworks", "Supply", "Cafe"};
  arcusts::STORE_GST_NUMBER.set(store.customer_header(), "R104577320");
  store.customer(psbdy::kCashCustomer, "Cash customer");
  for (int n = 1; n < 200; ++n) {
    const std::string name = std::string(random.pick(kFirst)) + " " + random.pick(kKind);
    // Customers added since the last index rebuild sit in run B.
    const std::string code = numbered("C", n, 5);
    // The address and telephone follow from the number, so the customers'
    // names and all drawn after them stay as they were before these were kept.
    const Customer c{name, std::to_string(1 + (n * 7) % 96) + " " + kStreets[n % 9], kTowns[n % 4],
                     "(555) " + numbered("", 100 + (n * 37) % 900, 3) + "-" + numbered("", (n * 7919) % 10000, 4)};
    dos::Record& r = store.customer(code, name, n > 190 ? IndexRun::kB : IndexRun::kA);
    arcusts::CUSTOMER_ADDRESS_1.set(r, c.street);
    arcusts::CUSTOMER_ADDRESS_2.set(r, c.town);
    arcusts::CUSTOMER_PHONE.set(r, c.phone);
    out[code] = c;
  }
  return out;
}

std::vector<Product> products(StoreBuilder& store, DemoRandom& random) {
  struct Line {
    const char* prefix;
    const char* line;
    const char* const* nouns;
    int noun_count;
    int low, high;  // price range in dollars
  };
  static const char* const kHardware[] = {"Hammer", "Screwdriver set", "Wrench", "Drill bit", "Tape measure",
                                          "Hinge", "Padlock", "Saw blade", "Level", "Box of nails"};
  static const char* const kPlumbing[] = {"Pipe wrench", "Faucet", "Elbow fitting", "Shut-off valve",
                                          "Drain trap", "Copper pipe", "Plunger", "Teflon tape"};
  static const char* const kGarden[] = {"Rake", "Shovel", "Garden hose", "Sprinkler", "Pruning shears",
                                        "Wheelbarrow", "Seed mix", "Planter"};
  static const char* const kPaint[] = {"Paint roller", "Brush", "Primer", "Exterior paint", "Drop cloth",
                                       "Masking tape", "Stain", "Caulk"};
  static const Line kLines[] = {{"HW", "HW1", kHardware, 10, 2, 60},
                                {"HX", "HW2", kHardware, 10, 20, 180},
                                {"PL", "PL1", kPlumbing, 8, 3, 90},
                                {"GD", "GD1", kGarden, 8, 4, 120},
                                {"PT", "PT1", kPaint, 8, 3, 70}};
  static const char* const kFinish[] = {"small", "large", "heavy duty", "steel", "brass", "blue", "red",
                                        "deluxe", "economy", "pro"};
  std::vector<Product> out;
  out.push_back({"NON", "Non-stock item", "NON", 0});
  store.product("NON", "Non-stock item", "NON");
  static const char* const kRentals[] = {"Tile saw", "Floor sander", "Pressure washer", "Carpet cleaner",
                                         "Ladder 24 ft", "Concrete mixer", "Generator", "Post hole auger",
                                         "Scaffold set", "Tuxedo"};
  for (int n = 1; n <= 10; ++n) {
    const std::string code = numbered("RENT-", n, 2);
    const std::string description = std::string(kRentals[n - 1]) + ", daily rental";
    store.product(code, description, "R01");
    out.push_back({code, description, "R01", 15.0 + 5 * n});
  }
  for (int n = 1; out.size() < 500; ++n) {
    const Line& line = kLines[static_cast<size_t>(n) % 5];
    const std::string code = numbered(line.prefix, n, 4);
    const std::string description =
        std::string(line.nouns[random.between(0, line.noun_count - 1)]) + ", " + random.pick(kFinish);
    const double price = random.between(line.low * 100, line.high * 100) / 100.0 - 0.01 * (n % 2);
    store.product(code, description, line.line, n > 480 ? IndexRun::kB : IndexRun::kA);
    out.push_back({code, description, line.line, FNROUND(price, 2)});
  }
  return out;
}

// The harbour store keeps its own inventory (INVENT02 and its index), of
// the same catalogue in the same order, so a line's master record number
// holds in either location and the harbour store sells and reports its own.
void harbour_stock(StoreBuilder& store, const std::vector<Product>& catalogue) {
  store.location("02");
  for (size_t n = 0; n < catalogue.size(); ++n) {
    const Product& p = catalogue[n];
    // The products added last sit in run B, as in the main store.
    dos::Record& master = store.product(p.code, p.description, p.line, n + 20 > catalogue.size() ? IndexRun::kB : IndexRun::kA);
    invent::PRODUCT_DIVISION.set(master, "02");
  }
  store.location("01");
}

// The receipt and invoice layouts as FARN's standard set-up saves them from
// its own resource: the receipt for the 40-column printer of the receipt
// form (Y to "Are you using a 40 column printer"), the invoice in full for
// the report printer; both with the store's name and address as header lines.
void form_layouts(StoreBuilder& store) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  std::vector<std::string> tags = forms::kLayoutSections;
  tags.push_back("MESS");
  const TextResource farn = test::program_resource(folder, station.files(), "FARN", 98, tags);
  const std::vector<std::string> messages = farn.messages();
  forms::FormLayout receipt = forms::load_standard_layout(farn, messages, forms::Form::kReceipt);
  forms::apply_forty_column_layout(farn, receipt);
  forms::FormLayout invoice = forms::load_standard_layout(farn, messages, forms::Form::kInvoice);
  // The store's own header lines, as typed in the layout editor afterwards.
  for (forms::FormLayout* layout : {&receipt, &invoice}) {
    layout->HEADER_LINE[0] = "LAKESIDE HARDWARE & RENTAL";
    layout->HEADER_LINE[1] = "14 Shore Road, Lakeside";
  }
  store.form_layout(sysparam::kReceiptLayoutBase, forms::layout_records(receipt));
  store.form_layout(sysparam::kInvoiceLayoutBase, forms::layout_records(invoice));
  station.files().close(98);
}

// The product lines of the inventory module, one for each line the products
// carry, so the X and Z reports subtotal every line sold.
void product_lines(StoreBuilder& store) {
  for (const char* line : {"GD1", "HW1", "HW2", "NON", "PL1", "PT1", "R01"}) store.product_line(line);
}

void representatives(StoreBuilder& store) {
  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone", "4", "HW?");
  store.rep("R03", "Dana Whitfield");
  store.rep("R04", "Eli Marchetti", "2", "R??");
}

// The customer terms and types of the receivables module, which the sales
// front end hands to the sales program (the installation uses the
// receivables interface, so without them no sale starts).
void receivables_lists(StoreBuilder& store) {
  store.term("Net 30 days", 30, 0);
  store.term("2% 10 net 30", 30, 10);
  store.term("Net 60 days", 60, 0);
  store.term("C.O.D.", 0, 0);
  for (const char* type : {"Retail", "Contractor", "Wholesale", "Staff"}) store.customer_type(type);
}

// The day's transactions at the counters of both divisions.
class BusinessDay {
 public:
  BusinessDay(StoreBuilder& store, DemoRandom& random, const std::vector<Product>& products,
              const Customers& customers)
      : store_(store), random_(random), products_(products), customers_(customers) {}

  void run() {
    using namespace psbdy;
    for (int n = 0; n < 24; ++n) sale(n % 7 == 3);
    Transaction& ret = start('R');
    const double back = add_items(ret, 1, false);
    pay(ret, TENDER_CODE::CASH, back);
    Transaction& purchase = start('R');
    HDR_ALTERNATE.set(purchase.header, "Y");
    pay(purchase, TENDER_CODE::CHEQUE, add_items(purchase, 1, false));
    Transaction& layaway = start('L');
    HDR_OUTSTANDING.set(layaway.header, "Y");
    HDR_CUSTOMER.set(layaway.header, "C00012");
    // Who holds the layaway and how to reach them, as typed in at the counter.
    const Customer& holder = customers_.at("C00012");
    dos::Record& details = layaway.details(holder.name);
    pshdr::PSHDR_ADDRESS1.set(details, holder.street);
    pshdr::PSHDR_ADDRESS2.set(details, holder.town);
    pshdr::PSHDR_PHONE.set(details, holder.phone);
    const double layaway_total = add_items(layaway, 2, false);
    pay(layaway, TENDER_CODE::CASH, FNROUND(layaway_total / 4, 2));
    Transaction& deposit = start('D');
    HDR_CUSTOMER.set(deposit.header, "C00012");
    at_counter_of(deposit, layaway);
    deposit.item("            ", "Deposit on layaway", 0, 0);
    pay(deposit, TENDER_CODE::CHEQUE, 25.0);
    // A further deposit taken as a layaway linked to the first one.
    Transaction& further = start('L');
    HDR_CUSTOMER.set(further.header, "C00012");
    at_counter_of(further, layaway);
    further.item("            ", "Deposit on layaway", 0, 0);
    pay(further, TENDER_CODE::CASH, 40.0);
    Transaction& rental = start('L');
    HDR_ALTERNATE.set(rental.header, "Y");
    at_rental_desk(rental);
    HDR_SALESREP.set(rental.header, "R04");
    const double rent = add_items(rental, 1, true);
    pay(rental, TENDER_CODE::FIRST_CARD, rent);
    Transaction& drop_off = start('P');
    HDR_ALTERNATE.set(drop_off.header, "Y");
    at_rental_desk(drop_off);
    drop_off.item(products_[1].code, products_[1].description, 1, 0);
    Transaction& cancel = start('C');
    HDR_CUSTOMER.set(cancel.header, "C00012");
    at_counter_of(cancel, layaway);
    cancel.item("            ", "Cancelled layaway", 0, 0);
    pay(cancel, TENDER_CODE::CASH, 10.0);
    Transaction& pick_up = start('P');
    HDR_CUSTOMER.set(pick_up.header, "C00012");
    at_counter_of(pick_up, layaway);
    const double picked = add_items(pick_up, 1, false);
    pay(pick_up, TENDER_CODE::DEPOSIT_APPLIED, FNROUND(picked / 2, 2));
    pay(pick_up, TENDER_CODE::CASH, FNROUND(picked - FNROUND(picked / 2, 2), 2));
    Transaction& gift = start('G');
    gift.item("NON", "Gift certificate no. 1047", 1, 50.0);
    pay(gift, TENDER_CODE::CASH, 50.0);
    Transaction& paid_out = start('X');
    HDR_EXPENSE_ACCOUNT.set(paid_out.header, "510000");
    paid_out.item("NON", "Window cleaning", 1, 18.0);
    pay(paid_out, TENDER_CODE::CASH, 18.0);
    out_on_rent();
    // The day's last transaction, voided at the till.
    Transaction& voided = store_.transaction('S', kVoidInvoice, kBusinessDay);
    stamp(voided);
    add_items(voided, 1, false);
    HDR_LINK.set(deposit.header, store_.header_record_of(layaway));
    HDR_LINK.set(further.header, store_.header_record_of(layaway));
    HDR_LINK.set(pick_up.header, store_.header_record_of(layaway));
    HDR_LINK.set(cancel.header, store_.header_record_of(layaway));
    HDR_LINK.set(drop_off.header, store_.header_record_of(rental));
  }

 private:
  Transaction& start(char type) {
    Transaction& t = store_.transaction(type, std::to_string(1000 + ++invoice_), kBusinessDay);
    stamp(t);
    return t;
  }

  // Clerk, division, time of day and tax rates of the counter it was rung up at.
  void stamp(Transaction& t) {
    using namespace psbdy;
    const DemoClerk& clerk = kClerks[static_cast<size_t>(random_.between(0, 2))];
    HDR_CLERK_PASSWORD.set(t.header, scramble_password(clerk.password, kDefaultPasswordKey));
    const bool harbour = random_.between(1, 4) == 4;
    HDR_DIVISION.set(t.header, harbour ? "02" : "01");
    HDR_PROFIT_CENTER.set(t.header, harbour ? "  " : "AA");
    HDR_STATE_TAX_RATE.set(t.header, 7.0f);
    HDR_CITY_TAX_RATE.set(t.header, harbour ? 5.0f : 6.0f);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
    HDR_CITY_TAX_STATUS.set(t.header, "E");
    minutes_ += random_.between(4, 15);
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", minutes_ / 60, minutes_ % 60, random_.between(0, 59));
    HDR_TIME.set(t.header, time);
  }

  // What follows a layaway (deposits, the pick-up, the cancellation) is rung
  // up at the counter that holds it.
  static void at_counter_of(Transaction& t, const Transaction& layaway) {
    using namespace psbdy;
    HDR_DIVISION.set(t.header, HDR_DIVISION.get(layaway.header));
    HDR_PROFIT_CENTER.set(t.header, HDR_PROFIT_CENTER.get(layaway.header));
    HDR_CITY_TAX_RATE.set(t.header, HDR_CITY_TAX_RATE.get(layaway.header));
  }

  // Rentals are rung up at the main store's rental desk, which charges no
  // city tax.
  static void at_rental_desk(Transaction& t) {
    psbdy::HDR_DIVISION.set(t.header, "01");
    psbdy::HDR_PROFIT_CENTER.set(t.header, "BB");
    psbdy::HDR_CITY_TAX_RATE.set(t.header, 0.0f);
  }

  // Adds count items (rentals or stock), every line taxed by both taxes, and
  // returns the total as the reports and the receipt work it out: the city
  // tax per line to 4 decimals and rounded once, the state tax on the lines
  // (with the city tax at a counter that taxes the tax) rounded once.
  double add_items(Transaction& t, int count, bool rentals) {
    using namespace psbdy;
    const double city_rate = HDR_CITY_TAX_RATE.get(t.header);
    const double state_rate = HDR_STATE_TAX_RATE.get(t.header);
    const bool tax_on_tax = HDR_DIVISION.get(t.header) == "01" && HDR_PROFIT_CENTER.get(t.header) == "BB";
    double net = 0, city = 0, state_taxable = 0;
    for (int k = 0; k < count; ++k) {
      const size_t at = rentals ? static_cast<size_t>(random_.between(1, 10))
                                : static_cast<size_t>(random_.between(11, static_cast<int>(products_.size()) - 1));
      const Product& p = products_[at];
      const int qty = rentals ? 1 : random_.between(1, 4);
      dos::Record& item = t.item(p.code, p.description, static_cast<float>(qty), p.price);
      ITEM_PRODUCT_LINE.set(item, p.line);
      ITEM_UNIT_COST.set(item, FNROUND(p.price * 0.6, 2));
      ITEM_STATE_TAX_FLAG.set(item, "E");
      ITEM_INVENT_REC.set(item, static_cast<int16_t>(at + 1));
      const double a = FNROUND(qty * p.price, 2);
      const double c = FNROUND(city_rate * a / 100, 4);
      net += a;
      city += c;
      state_taxable += tax_on_tax ? a + c : a;
    }
    return FNROUND(net + FNROUND(city, 2) + FNROUND(state_rate * state_taxable / 100, 2), 2);
  }

  static void pay(Transaction& t, int tender, double amount) { t.payment(tender, amount); }

  // A rental still out at the end of the day, taken by a walk-in customer
  // with a deposit down: the rental report has it outstanding.
  void out_on_rent() {
    using namespace psbdy;
    Transaction& rental = start('L');
    HDR_ALTERNATE.set(rental.header, "Y");
    HDR_OUTSTANDING.set(rental.header, "Y");
    at_rental_desk(rental);
    HDR_SALESREP.set(rental.header, "R04");
    dos::Record& renter = rental.details("Jo Halvorsen");
    pshdr::PSHDR_ADDRESS1.set(renter, "3 Quarry Road");
    pshdr::PSHDR_ADDRESS2.set(renter, "Lakeside");
    pshdr::PSHDR_PHONE.set(renter, "(555) 017-3318");
    const double rent = add_items(rental, 2, true);
    pay(rental, TENDER_CODE::CASH, FNROUND(rent / 2, 0));
  }

  void sale(bool on_account) {
    using namespace psbdy;
    Transaction& t = start('S');
    if (on_account) HDR_CUSTOMER.set(t.header, numbered("C", random_.between(1, 199), 5));
    if (random_.between(1, 3) == 1) HDR_SALESREP.set(t.header, random_.between(1, 2) == 1 ? "R01" : "R03");
    const double total = add_items(t, random_.between(1, 5), false);
    const int how = random_.between(1, 6);
    if (on_account) return;  // charged to the account: nothing tendered
    if (how <= 2) {
      // The payment holds what the till keeps; the change given back from
      // the notes handed over is its own field.
      const double given = std::max(total, FNROUND(total + random_.between(0, 2000) / 100.0, 0));
      dos::Record& cash = t.payment(TENDER_CODE::CASH, total);
      PAY_CHANGE.set(cash, FNROUND(given - total, 2));
    } else if (how == 3) {
      pay(t, TENDER_CODE::CHEQUE, total);
    } else {
      const int card = TENDER_CODE::FIRST_CARD + random_.between(0, 2);
      dos::Record& p = t.payment(card, total);
      PAY_REFERENCE.set(p, numbered(card == 5 ? "3782" : card == 4 ? "5100" : "4500", random_.between(0, 99999), 12));
      PAY_EXPIRY.set(p, numbered("", random_.between(1, 12), 2) + "/98");
      PAY_AUTH_NO.set(p, numbered("A", random_.between(0, 99999), 5));
    }
  }

  StoreBuilder& store_;
  DemoRandom& random_;
  const std::vector<Product>& products_;
  const Customers& customers_;
  int invoice_ = 0;
  int minutes_ = 9 * 60;  // the doors open at nine
};

// The four days before the business day, already posted, so the store has
// invoices for the removal of posted invoices to take out: a few cash sales
// a day at the front counter, with numbers below the business day's. Drawn
// from random numbers of their own, so the business day is the same with
// them or without.
class EarlierDays {
 public:
  EarlierDays(StoreBuilder& store, uint64_t seed, const std::vector<Product>& products)
      : store_(store), random_(seed ^ 0x9E3779B97F4A7C15ULL), products_(products) {}

  void run() {
    using namespace psbdy;
    int invoice = 900;
    for (const char* day : kEarlierDays) {
      for (int n = 0; n < 3; ++n) {
        Transaction& t = store_.transaction('S', std::to_string(++invoice), day);
        HDR_POSTED.set(t.header, "Y");
        HDR_PROFIT_CENTER.set(t.header, "AA");
        HDR_TIME.set(t.header, std::to_string(10 + 2 * n) + ":15:00");
        const Product& p = products_[static_cast<size_t>(random_.between(11, static_cast<int>(products_.size()) - 1))];
        const int qty = random_.between(1, 3);
        dos::Record& item = t.item(p.code, p.description, static_cast<float>(qty), p.price);
        ITEM_PRODUCT_LINE.set(item, p.line);
        ITEM_UNIT_COST.set(item, FNROUND(p.price * 0.6, 2));
        t.payment(TENDER_CODE::CASH, FNROUND(qty * p.price, 2));
      }
    }
  }

 private:
  static constexpr const char* kEarlierDays[] = {"961202", "961203", "961204", "961205"};
  StoreBuilder& store_;
  DemoRandom random_;
  const std::vector<Product>& products_;
};

}  // namespace

void build_demo_store(StoreBuilder& store, uint64_t seed) {
  DemoRandom random(seed);
  company(store);
  form_layouts(store);
  ledger(store);
  const Customers people = customers(store, random);
  const std::vector<Product> stock = products(store, random);
  product_lines(store);
  representatives(store);
  receivables_lists(store);
  EarlierDays(store, seed, stock).run();
  BusinessDay(store, random, stock, people).run();
  harbour_stock(store, stock);
}

}  // namespace orv::demo
