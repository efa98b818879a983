// A store's transaction files after some days of trade and posting, for the
// removal of posted invoices: PSBDY and PSHDR generated from a seed, with
// posted and unposted sales and returns, layaways open and closed, pick-ups
// chained through HDR_LINK to their layaways, and cash-customer details in
// PSHDR linked both ways. Dates run from 1 November to 6 December 1996. The
// same seed gives the same files.
#pragma once

#include <cstdint>
#include <string>

namespace orv::test {

struct PostedStore {
  std::string body;     // the whole PSBDY image
  std::string details;  // the whole PSHDR image
};

PostedStore posted_store(int transactions, uint32_t seed);

// The images written as PSBDY.RND and PSHDR.RND into a host folder.
void write_posted_store(const std::string& folder, const PostedStore& store);

}  // namespace orv::test
