// The till: a station of the sales counter that appends finished sales to
// the transaction files the way the sales program does, through the file
// table: under PSBDY's whole-file lock (and PSHDR's, for a cash customer's
// details) the records go after the last counted one, and the control
// record's count, written last, makes the sale part of the file. A till
// killed before that count is written leaves records past the count, which
// the next sale writes over; it never leaves part of a sale counted.
//
// The sales it rings up are copies of the transactions of a model store (the
// day a store was generated with): each copy gets an invoice number of its
// own, is unposted, links to no earlier transaction, and carries its cash
// customer's details in a PSHDR record of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {
class FileTable;
}

namespace orv::till {

inline constexpr int kBodyFile = 2;
inline constexpr int kDetailsFile = 3;

// One transaction as it is to be written: its PSBDY records (the header
// first, then its items and payments) and, for a cash customer, its PSHDR
// detail record; 128 bytes each.
struct Sale {
  std::vector<std::string> body;
  std::string details;  // empty: no cash customer's details
};

// The transactions of the model store's PSBDY and PSHDR (open as kBodyFile
// and kDetailsFile) that a till can ring up again: every whole transaction
// that is not void, with its cash customer's details when it has them.
std::vector<Sale> model_sales(dos::FileTable& files);

// The model sale made into a new one: invoice number invoice (6 characters),
// unposted, no link to an earlier transaction.
Sale new_sale(const Sale& model, std::string_view invoice);

// What an append met: how many times a lock or an open was refused by
// another station before it went through.
struct Appended {
  int32_t header_record = 0;  // the PSBDY record of the sale's header
  int waits = 0;
};

// Appends sale to the data folder's PSBDY and PSHDR (names as the file table
// takes them), opening and closing them. A lock held by another station (70)
// or a file held exclusively (75) is waited for: pause() between tries, at
// most max_tries of them, then the last error goes to the caller with
// nothing written.
Appended append_sale(dos::FileTable& files, std::string_view body_name, std::string_view details_name,
                     const Sale& sale, void (*pause)(), int max_tries);

}  // namespace orv::till
