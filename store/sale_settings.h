// The sale lists and settings of the long part of the shared block, as the
// sales front end fills them for the sale cycle (the sales program, posting
// and printing read them): from the tender file the posting flags, the
// cash-drawer opening command, the pole display, the multi-store mode, the
// credit cards and the bank accounts; from the form layouts the form mode
// and the invoice layout's amount; the sales representatives; with the
// receivables interface the terms, the types and the cash customer; the
// payment-type labels with the cards' names; and the sale's tax rates.
//
// The front end reads each file between its set-up checks, with the
// readers below on the file it holds open; the point-of-sale menu, which
// starts the sales program and the printing program without it, reads them
// all at once with read_sale_settings(). The pure functions of a record
// come first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

namespace sale_settings {

// DRAWER_SETUP: "" unless the drawer is active (settings byte 5 "Y"); else
// the port part (COMn: for ports below 5, LPTn: for 5-8, the terminal
// drawer device's open call for 10 and for every other number on its first
// channel) followed by 11 bytes: the first drawer character and the pulses
// as stored, the speed (a stored value outside 1-20000 is 9600), the second
// and third drawer characters as stored, and the cash-only flag ("N" or
// "Y").
std::string drawer_setup(const dos::Record& settings);

// POLE_SETUP: the pole display's model digit followed by its width in two
// digits (a width outside 16-20 is 20).
std::string pole_setup(const dos::Record& settings);

// POLE_PORT_NO: the pole display's port, 0 (none) to 8. A number of no
// port, which only a damaged settings record holds, is 0: posting takes -1
// there as a request to post the next sale to other accounts.
int16_t pole_port_no(const dos::Record& settings);

// MULTISTORE_MODE: 1 without polling, 3 for the head office, 2 for a remote
// store.
int16_t multistore_mode(const dos::Record& settings);

// BANK_ACCOUNTS, 13 characters: the cash bank account of the Cash & Checks
// record, the Canadian-currency bank account (the cash bank account again
// when it is blank) and the change-in-U.S. flag.
std::string bank_accounts(const dos::Record& settings, const std::string& cash_bank_account);

// A CARD_TABLE entry: "0", the digit of the card's record (its number less
// one for records 2-8, "0" from record 9 on) and the whole 80-byte record.
std::string card_table_entry(int record, const dos::Record& card);

// The card's name as the sale screen labels its tender: bytes 57-80 without
// trailing blanks.
std::string card_label(const dos::Record& card);

// TENDER_TABLE's entries from the payment-type labels (element 0 unused):
// each of "CC1" to "CC5" replaced by the name of the card of that number,
// or left out when fewer cards are set up; at most 15 entries.
std::vector<std::string> tender_labels(const std::vector<std::string>& labels,
                                       const std::vector<std::string>& card_names);

// Entry i of the terms and types lists: i left-aligned in 2 characters
// followed by the 12-character description.
std::string numbered_entry(int i, const std::string& description);

// FORM_MODE from the forms whose print positions are set up: 1 when the
// invoice's are not, else 2 when the receipt's are not, else 3.
int16_t form_mode(bool receipt_set_up, bool invoice_set_up);

// The defaults of the long part before any file is read: no bank accounts,
// cards, drawer or pole display, real-time and linked posting, amount 0.
void set_long_part_defaults(SharedBlock& block);

// What the tender file gives besides the block's settings: its length and
// the cash bank account for the front end's check, the store division of a
// remote store ("  " otherwise) and the names of the cards kept, in the
// order of their records, for the payment-type labels.
struct TenderFileSettings {
  int64_t length = 0;
  std::string cash_bank_account;
  std::string store_division = "  ";
  std::vector<std::string> card_names;
};
// The settings record and the tender rows of the tender file open as
// file_no: the posting flags, card authorization, pole display, multi-store
// mode and drawer command; the cards set up (the first five); the bank
// accounts once the file holds the Cash & Checks record. An empty file
// changes nothing.
TenderFileSettings read_tender_file(dos::FileTable& files, int file_no, SharedBlock& block);

// A remote store sells as its own division: DIVISION_CODE and DIVISION_NAME
// of the store division, unless it is blank or could not name the store's
// inventory files.
void take_store_division(SharedBlock& block, const std::string& store_division);

// The amount of the invoice layout's options (SYSPARAM open as file_no),
// rounded to cents; 0 when the file does not hold the record.
double read_param_amount(dos::FileTable& files, int file_no);

// The representatives of ARSALREP open as file_no: the first record of each
// code, deleted ones left out, at most a table's worth, into REP_TABLE and
// REP_COUNT, with DEFAULT_REP the only one, or the table sorted by code
// and DEFAULT_REP 10 blanks when there are more. The count kept; with none
// the block is left as it was.
int read_representatives(dos::FileTable& files, int file_no, SharedBlock& block);

// The terms of ARTERM, and the types of ARTYPE, open as file_no into their
// tables (at most a table's worth); the count read, which the caller puts
// into TERMS_COUNT or TYPE_COUNT.
int read_terms(dos::FileTable& files, int file_no, SharedBlock& block);
int read_types(dos::FileTable& files, int file_no, SharedBlock& block);

// No cash customer, both tax statuses "E" and 7 blanks.
void reset_cash_customer(SharedBlock& block);

// The cash customer "CASH  " in ARINDEX (open as index_file) run A, then
// run B, and its ARCUSTS record (open as customer_file), which must carry
// the code itself: CASH_CUSTOMER_RECORD, the tax statuses (a city status
// "I" becomes included_text), and besides STORE_GST_NUMBER of the customer
// file's header, AR_INDEX_COUNT and the CUSTOMER_RECORD the search left.
void find_cash_customer(dos::FileTable& files, int index_file, int customer_file, SharedBlock& block,
                        const std::string& included_text);

// TENDER_TABLE and TENDER_COUNT from the payment-type labels (element 0
// unused) and the cards' names.
void fill_tender_table(SharedBlock& block, const std::vector<std::string>& payment_labels,
                       const std::vector<std::string>& card_names);

// SALE_TAX_RATE_A, SALE_TAX_RATE_B and SALE_CENTER_FLAG of the division
// table's entry for DIVISION_CODE and SALE_PROFIT_CENTER; without such an
// entry they keep their values.
void take_sale_tax_rates(SharedBlock& block);

// Every sale setting the front end hands on, read from the data files
// (each opened as file 2, the customer master as file 4 beside its index,
// and closed again) but without its checks and its question: what a file
// does not give keeps its default, and the sale is made in the block's
// PROFIT_CENTER_CODE.
void read_sale_settings(dos::FileTable& files, SharedBlock& block, const std::vector<std::string>& payment_labels,
                        const std::string& included_text);

}  // namespace sale_settings

}  // namespace orv
