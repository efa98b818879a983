/*
 * Turns the totals of one transaction into signed ledger entries and customer open items. The type
 * postings come first and open the journal group; the tender postings open none, so their bank and
 * card entries join the last group left by the type postings and bring it to zero. Both passes
 * share one pending posting, p_, whose fields keep their values from entry to entry until they are
 * set again, so the order of assignments matters as much as the order of calls. Choosing and
 * merging the product-line rules are free functions that depend on their arguments alone.
 */
#include "posting/ledger_distribution.h"

#include <cmath>
#include <span>

#include "posting/commissions.h"
#include "posting/general_ledger.h"
#include "posting/product_history.h"
#include "posting/receivables.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

// The account the sales go to while POLE_PORT_NO holds -1.
constexpr std::string_view kPoleSalesAccount = "6010  ";
constexpr std::string_view kCashReference = "Cash  ";

// Sums of 8-byte reals are brought to two decimals before they are compared or tested for zero, so
// a leftover far below a cent neither makes an entry nor picks the wrong branch.
double cents(double v) { return FNROUND(v, 2); }

// The postings of one transaction: its pending values, its general ledger
// and its receivables.
class Distribution {
 public:
  Distribution(PostingContext& context, PostingTransaction& t) : c_(context), t_(t), gl_(context, t), ar_(context, t) {}

  void type_postings();
  void tender_postings();

 private:
  const std::string& special(int k) const { return c_.settings.special_accounts[static_cast<size_t>(k)]; }
  // Account, sign and amount stay in p_ afterwards; kind, document and reference must have been
  // set by the caller beforehand.
  void post(std::string_view account, int sign, double amount) {
    p_.account = std::string(account);
    p_.sign = sign;
    p_.amount = amount;
    gl_.POST_LEDGER_AMOUNT(p_);
  }
  // The sign is already in the amount here: a refund arrives as a negative figure.
  void post_if_any(std::string_view account, double amount) {
    if (amount != 0) post(account, 1, amount);
  }
  // The ledger entry goes first because the open item is made from the fields post has just
  // filled.
  void post_and_add(std::string_view account, int sign, double amount) {
    post(account, sign, amount);
    ar_.ADD_OPEN_ITEM(p_);
  }
  // An open item with no ledger entry of its own, as for a fully paid account sale, where invoice
  // and payment cancel out and the receivable account needs no entry.
  void add_item(int sign, double amount) {
    p_.sign = sign;
    p_.amount = amount;
    ar_.ADD_OPEN_ITEM(p_);
  }
  // A credit put on account, of document "CREDIT" and the reference given.
  void credit_document(const std::string& reference) {
    p_.document = std::string(kCreditDocument);
    p_.reference = reference;
  }
  // Must follow each use of credit_document once its entries are made, or the next entry would
  // still carry the credit's document and reference.
  void document_used() {
    p_.document.clear();
    p_.reference = std::string(6, ' ');
    p_.entry_invoice.clear();
  }
  std::string payment_reference() const {
    return is_blank(t_.reference_text) ? std::string(kCashReference) : t_.reference_text;
  }
  void DISTRIBUTE_SALE();
  // A layaway payment or a deposit: the money put on account as a credit.
  void credit_on_account(double amount);

  PostingContext& c_;
  PostingTransaction& t_;
  GeneralLedger gl_;
  Receivables ar_;
  PendingPosting p_;
};

// Amounts of the line table carry the sign of the transaction already, while the totals, taxes and
// stock cost do not and are multiplied by s. A return of 100.00 therefore has sales of -100.00,
// which sign -1 turns into an entry of 100.00.
void Distribution::DISTRIBUTE_SALE() {
  const std::vector<LineEntry> merged = merge_line_table(t_.LINE_TABLE, c_.settings.distribution_rules.size());
  const PostingTotals& x = t_.totals;
  if (x.POST_LINE_TOTAL == 0 && t_.POST_STOCK_COST == 0 && x.POST_TAX_TOTAL == 0) return;
  const int s = t_.TYPE_SIGN;
  p_.kind = entry_kind::kInvoice;
  p_.document = t_.HDR_INVOICE_NO;
  p_.reference = std::string(6, ' ');
  if (t_.HDR_TRANS_TYPE == TRANSACTION_TYPE::RETURN) {
    p_.kind = entry_kind::kOtherCredit;
    credit_document(t_.HDR_INVOICE_NO);
  }
  const double received = cents(t_.POST_RECEIVED);
  const double total = cents(x.POST_LINE_TOTAL + x.POST_TAX_TOTAL);
  const bool on_account = t_.customer != psbdy::kCashCustomer;
  // A cash customer's sale counts as paid whatever was received, since there is no account to
  // carry a rest.
  const bool paid = !on_account || received >= total;
  if (paid) {
    p_.reference_text = payment_reference();
    gl_.new_group(glbket::CASH_JOURNAL);
    if (on_account) {
      // The payment near the end takes this item back: a return of 20.00 adds -20.00 here and
      // 20.00 there.
      add_item(1, s * total);
      ar_.UPDATE_CUSTOMER_SALES();
    }
  } else {
    gl_.new_group(glbket::SALES_JOURNAL);
    // Other tenders come off the receivable here only when no money was received. With money, the
    // payment entry below covers both; taking them off twice would leave the account short.
    const double other = t_.POST_RECEIVED == 0 ? s * std::fabs(t_.POST_OTHER_TENDERS) : 0;
    const double due = s * total - other;
    // The total and the deposits compared in cents: lines of 0.01 and 0.06
    // add up to a hair under deposits of 0.07 in 8-byte reals.
    const double deposits = cents(t_.POST_DEPOSITS);
    // Deposits leave their own account and only the rest becomes receivable: a total of 100.00
    // with deposits of 50.00 posts 50.00 to each. When both special accounts are the same, the
    // split is pointless and the other branch posts the whole due.
    if (t_.HDR_TRANS_TYPE == TRANSACTION_TYPE::PICK_UP && special(6) != special(13) && deposits > 0 &&
        total >= deposits) {
      post(special(13), 1, s * deposits);
      const double rest = cents(s * (total - deposits) - other);
      if (rest != 0) post(special(6), 1, rest);
      add_item(1, due);
      ar_.UPDATE_CUSTOMER_SALES();
    } else {
      if (due != 0) post_and_add(special(6), 1, due);
      // A sale paid wholly by gift certificates or credit notes leaves
      // nothing on the account, and is the customer's sale all the same.
      ar_.UPDATE_CUSTOMER_SALES();
    }
  }
  // The sales and cost of each product-line group.
  const bool pole = c_.block.POLE_PORT_NO == -1;
  for (const LineEntry& entry : merged) {
    const dos::Record* rule =
        distribution_rule(c_.settings.distribution_rules, entry.product_line, t_.HDR_PROFIT_CENTER);
    // The pole switch replaces the sales account only; the cost still follows the rule.
    const std::string sales_account = pole ? std::string(kPoleSalesAccount)
                                    : rule ? glspacct::DIST_SALES_ACCOUNT.get(*rule)
                                           : "";
    const std::string cost_account = rule ? glspacct::DIST_COST_ACCOUNT.get(*rule) : "";
    const double sales = cents(entry.sales), cost = cents(entry.cost);
    if (sales != 0) post(sales_account, -1, sales);
    if (cost != 0) post(cost_account, 1, cost);
  }
  if (t_.POST_STOCK_COST != 0) post(special(12), -1, s * t_.POST_STOCK_COST);
  if (x.POST_STATE_TAX != 0) post(special(8), -1, s * x.POST_STATE_TAX);
  if (x.POST_CITY_TAX != 0) post(special(pole ? 10 : 9), -1, s * x.POST_CITY_TAX);
  // The switch serves one sale; a pole display's port number stays.
  if (pole) c_.block.POLE_PORT_NO = 0;
  ADD_COMMISSION_RECORD(c_, t_);
  // For a cash customer the tender postings supply the money side, so no receivable is touched.
  if (!on_account) return;
  const double money = t_.POST_RECEIVED + t_.POST_OTHER_TENDERS;
  p_.kind = entry_kind::kMoneyReceived;
  p_.reference_text = payment_reference();
  // A part payment gets a cash journal group of its own: 50.00 against a sale of 200.00 posts
  // -50.00 to the receivable, and the bank entry joins that group later.
  if (t_.POST_RECEIVED != 0 && !paid) {
    gl_.new_group(glbket::CASH_JOURNAL);
    post_and_add(special(6), -1, s * money);
  } else if (paid) {
    if (t_.POST_RECEIVED != 0) add_item(-1, s * money);
    // What the open items leave on the account, the receivable says too.
    const double left = cents(s * (total - t_.POST_RECEIVED - t_.POST_OTHER_TENDERS));
    // Keeps the entries in balance when more was taken than owed: 105.00 received for 100.00 puts
    // -5.00 on the receivable.
    if (left != 0) post(special(6), 1, left);
  }
}

void Distribution::credit_on_account(double amount) {
  if (amount == 0) return;
  gl_.new_group(glbket::CASH_JOURNAL);
  p_.kind = entry_kind::kCreditOnAccount;
  p_.reference_text = std::string(kCashReference);
  credit_document(t_.HDR_INVOICE_NO);
  post_and_add(special(13), -1, amount);
  document_used();
}

void Distribution::type_postings() {
  using namespace TRANSACTION_TYPE;
  const double money = t_.POST_RECEIVED + t_.POST_OTHER_TENDERS;
  switch (t_.HDR_TRANS_TYPE) {
    case SALE:
    case RETURN: DISTRIBUTE_SALE(); break;
    case PICK_UP:
      DISTRIBUTE_SALE();
      // For a cash customer DISTRIBUTE_SALE has not touched the deposits. On a sale of 100.00 with
      // 50.00 deposited and 50.00 in cash, this entry of 50.00 is what closes the gap between
      // sales and bank.
      if (t_.POST_DEPOSITS != 0 && t_.customer == psbdy::kCashCustomer) {
        p_.kind = entry_kind::kOtherDebit;
        p_.reference_text = std::string(kCashReference);
        p_.document = t_.HDR_INVOICE_NO;
        p_.reference = t_.HDR_INVOICE_NO;
        p_.entry_invoice = std::string(kCreditDocument);
        post_and_add(special(13), 1, t_.POST_DEPOSITS);
        document_used();
        t_.POST_DEPOSITS = 0;
      }
      break;
    case LAYAWAY:
    case DEPOSIT:
    case GIFT_CERTIFICATE: credit_on_account(money); break;
    case CANCELLATION: {
      // Out of the layaway's credit: the deposits, or what is paid back when
      // that is more; a deposit kept goes to its own account.
      const double moved = t_.POST_KEPT_DEPOSIT != 0 ? t_.POST_DEPOSITS : money;
      // With deposits of 40.00, 10.00 paid back and 30.00 kept, 40.00 leaves the deposit account,
      // -30.00 goes to special account 7 and the tender postings add -10.00 at the bank.
      if (moved != 0) {
        p_.kind = entry_kind::kOtherDebit;
        credit_document(t_.chained_invoices.empty() ? t_.HDR_INVOICE_NO : FNRJUST(trim_text(t_.chained_invoices[0]), 6));
        add_item(1, moved);
        gl_.new_group(glbket::CASH_JOURNAL);
        post(special(13), 1, moved);
        if (t_.POST_KEPT_DEPOSIT != 0) {
          p_.kind = entry_kind::kOtherCredit;
          post(special(7), -1, t_.POST_KEPT_DEPOSIT);
        }
        document_used();
        t_.POST_DEPOSITS = 0;
      }
      break;
    }
    case EXPENSE:
      if (money != 0) {
        gl_.new_group(glbket::CASH_JOURNAL);
        p_.kind = money > 0 ? entry_kind::kOtherDebit : entry_kind::kOtherCredit;
        post(t_.expense_account, 1, money);
      }
      break;
    default: break;
  }
}

// TENDER_TOTAL is indexed by tender code: 1, 2, then the cards from 3, then three codes after the
// last card.
void Distribution::tender_postings() {
  const int s = t_.TYPE_SIGN;
  const auto& total = t_.TENDER_TOTAL;
  p_.second_amount = 0;
  if (total[1] + total[2] != 0) {
    p_.kind = entry_kind::kMoneyReceived;
    p_.reference_text = std::string(kCashReference);
    // The split part is shared between two accounts and the remainder goes to the cash bank: of
    // 150.00 with a split of 100.00 and 70.00 foreign, the entries are 70.00, 30.00 and 50.00.
    if (t_.POST_SPLIT_AMOUNT != 0) {
      post_if_any(c_.settings.cdn_bank_account, s * t_.POST_SPLIT_FOREIGN);
      post_if_any(special(15), s * (t_.POST_SPLIT_AMOUNT - t_.POST_SPLIT_FOREIGN));
    }
    post_if_any(c_.settings.cash_bank_account, s * (total[1] - t_.POST_SPLIT_AMOUNT));
    if (!is_blank(t_.reference_text)) p_.reference_text = t_.reference_text;
    else if (total[2] > 0) p_.reference_text = c_.block.COUNTRY_CODE == "B" || c_.block.COUNTRY_CODE == "C" ? "Chq" : "Chk";
    post_if_any(t_.HDR_TRANS_TYPE == TRANSACTION_TYPE::CANCELLATION ? special(14) : c_.settings.cash_bank_account,
                s * total[2]);
  }
  const int cards = c_.settings.card_count();
  for (int k = TENDER_CODE::FIRST_CARD; k <= cards + 2; ++k) {
    const auto at = static_cast<size_t>(k);
    if (total[at] == 0) continue;
    const dos::Record& card = c_.settings.cards[static_cast<size_t>(k - 3)];
    p_.reference_text = std::string(mid_text(card.bytes(), 57, 6));
    p_.kind = entry_kind::kMoneyReceived;
    // The discount travels with the card entry under the opposite sign: 100.00 at a discount of
    // 2.50 posts 97.50 with -2.50 beside it, then 2.50 to special account 7. It is reset before
    // that second entry.
    p_.second_amount = -(s * t_.CARD_DISCOUNT[at]);
    // A card without its account posts nothing and is refused by the check.
    post_if_any(pscc::CARD_GL_ACCOUNT.get(card), s * (total[at] - t_.CARD_DISCOUNT[at]));
    p_.second_amount = 0;
    post_if_any(special(7), s * t_.CARD_DISCOUNT[at]);
  }
  if (t_.POST_OTHER_TENDERS != 0) {
    const auto g = static_cast<size_t>(TENDER_CODE::gift_certificate(cards));
    p_.reference_text = std::string(6, ' ');
    credit_document(is_blank(t_.gift_reference) ? t_.HDR_INVOICE_NO : t_.gift_reference);
    p_.kind = s == -1 ? entry_kind::kOtherCredit : entry_kind::kOtherDebit;
    post_if_any(special(13), s * total[g]);
    post_if_any(special(6), s * total[g + 1]);
    post_if_any(special(7), s * total[g + 2]);
    // Only the first two of these tenders live on the customer's account; the third has its ledger
    // entry but no open item.
    const double on_account = cents(s * (total[g] + total[g + 1]));
    if (on_account != 0) add_item(1, on_account);
    document_used();
  }
}

}  // namespace

std::vector<LineEntry> merge_line_table(const std::vector<LineEntry>& table, size_t rule_count) {
  std::vector<LineEntry> merged;
  if (table.empty()) return merged;
  if (rule_count <= 1) {
    LineEntry all{table.front().product_line, 0, 0};
    for (const LineEntry& e : table) {
      all.sales += e.sales;
      all.cost += e.cost;
    }
    merged.push_back(all);
    return merged;
  }
  // The sort counts from 1, hence the extra element in front and the loop below starting at 1.
  std::vector<LineEntry> sorted(table.size() + 1);  // element 0 unused
  std::copy(table.begin(), table.end(), sorted.begin() + 1);
  // Padding to three characters makes a short code and its blank-filled form one group.
  auto key = [](const LineEntry& e) { return FNPAD(e.product_line, 3); };
  heap_sort_steps(std::span<LineEntry>(sorted), static_cast<int>(table.size()),
                  [&](const LineEntry& a, const LineEntry& b) { return key(a) < key(b); });
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (!merged.empty() && key(merged.back()) == key(sorted[i])) {
      merged.back().sales += sorted[i].sales;
      merged.back().cost += sorted[i].cost;
    } else {
      merged.push_back(sorted[i]);
    }
  }
  return merged;
}

const dos::Record* distribution_rule(const std::vector<dos::Record>& rules, std::string_view product_line,
                                     std::string_view profit_center) {
  if (rules.empty()) return nullptr;
  // A lone rule is taken without testing its pattern or profit centre.
  if (rules.size() == 1) return &rules.front();
  const dos::Record* taken = nullptr;
  int fewest = 0;
  for (const dos::Record& rule : rules) {
    int wild = 0;
    const std::string_view centre = glspacct::DIST_PROFIT_CENTER.view(rule);
    if (!product_line_fits(glspacct::PRODUCT_LINE_PATTERN.view(rule), product_line, wild)) continue;
    if (centre != FNPAD(profit_center, 2) && !is_blank(centre)) continue;
    if (taken == nullptr || wild <= fewest) {
      taken = &rule;
      fewest = wild;
    }
    if (wild == 0) break;
  }
  return taken != nullptr ? taken : &rules.front();
}

void StoreLedgers::post_line(PostingContext& context, PostingTransaction& t, int line, const dos::Record& product) {
  UPDATE_PRODUCT_HISTORY(context, t, line, product);
  // The representatives are read again until the write set holds their file; from then on the
  // lines share reps_.
  if (!context.writes.has(kArSalRepFile)) reps_ = read_commission_rules(context);
  APPLY_COMMISSION_RULE(t, line, reps_);
}

void StoreLedgers::post_ledgers(PostingContext& context, PostingTransaction& t) {
  Distribution distribution(context, t);
  distribution.type_postings();
  distribution.tender_postings();
}

}  // namespace orv
