// The sale settings the sales front end derives from the tender file for
// the sales program: the cash-drawer opening command, the pole display's
// model and width, the multi-store mode, the bank accounts, the credit-card
// entries and the payment-type labels of the sale screen, and the numbered
// entries of the terms and types lists. Pure functions of the records read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record.h"

namespace orv::salesfront {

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

}  // namespace orv::salesfront
