/*
 * Checks parse_line_options on whole option strings: complete ones, ones that lean on the
 * defaults, and ones that must be refused with kBadFileName.
 */
#include "platform/line_options.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace dos {
namespace {

TEST(LineOptions, TheSystemsOptionStrings) {
  const LineOptions job = parse_line_options("9600,N,8,1,ASC,CS50000,DS50000,LF");
  EXPECT_EQ(job.baud, 9600);
  EXPECT_EQ(job.parity, Parity::kNone);
  EXPECT_EQ(job.data_bits, 8);
  EXPECT_EQ(job.stop_half_bits, 2);
  EXPECT_TRUE(job.ascii);
  EXPECT_EQ(job.cts_timeout_ms, 50000);
  EXPECT_EQ(job.dsr_timeout_ms, 50000);
  EXPECT_TRUE(job.line_feed_after_cr);

  // Bare DS and CD mean a wait of 0, which for DS replaces the default of 1000.
  const LineOptions pole = parse_line_options("4800,N,8,2,RS,DS,CD");
  EXPECT_EQ(pole.baud, 4800);
  EXPECT_EQ(pole.stop_half_bits, 4);
  EXPECT_TRUE(pole.suppress_rts);
  EXPECT_EQ(pole.cts_timeout_ms, 0);  // RS without CS
  EXPECT_EQ(pole.dsr_timeout_ms, 0);
  EXPECT_EQ(pole.cd_timeout_ms, 0);

  // Lower-case letters are taken like capitals.
  const LineOptions drawer = parse_line_options("1200,n,8,1,bin");
  EXPECT_EQ(drawer.baud, 1200);
  EXPECT_FALSE(drawer.ascii);
  EXPECT_EQ(drawer.cts_timeout_ms, 1000);  // the run time's defaults
  EXPECT_EQ(drawer.dsr_timeout_ms, 1000);
  EXPECT_FALSE(drawer.line_feed_after_cr);
}

TEST(LineOptions, DefaultsAndEmptyPlaces) {
  EXPECT_EQ(parse_line_options(""), LineOptions{});
  // The three empty places use up parity, data bits and stop bits, so CD200 is the fifth item and
  // is read as a keyword.
  const LineOptions o = parse_line_options("2400,,,,CD200");
  EXPECT_EQ(o.baud, 2400);
  EXPECT_EQ(o.parity, Parity::kEven);
  EXPECT_EQ(o.data_bits, 7);
  EXPECT_EQ(o.cd_timeout_ms, 200);
  // The low speed alone brings two stop bits; the next line shows that a given "1" wins over that.
  EXPECT_EQ(parse_line_options("110").stop_half_bits, 4);
  EXPECT_EQ(parse_line_options("110,N,8,1").stop_half_bits, 2);
  EXPECT_EQ(parse_line_options("9600,E,7,1.5").stop_half_bits, 3);
  EXPECT_EQ(parse_line_options("9600,M,7").parity, Parity::kMark);
  EXPECT_EQ(parse_line_options("9600,ASC").ascii, true);
}

TEST(LineOptions, WhatTheRunTimeRefusesIsABadFileName) {
  // Each string breaks one rule. An empty item is refused once the four places are past, a
  // trailing comma included, and a blank does not separate options, so "ASC LF" is one unknown
  // word.
  for (const char* text : {"9601,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,4,1", "9600,N,8,3",
                           "9600,N,8,1,XX", "9600,N,8,1,,LF", "9600,N,8,1,CS70000", "9600,N,8,1,CSX",
                           "96O0", "9600,N,8,1,LF,", "9600,N,8,1,ASC LF"}) {
    try {
      parse_line_options(text);
      // Without this a string that parsed would pass unnoticed, as the check of the error number
      // runs only in the handler.
      ADD_FAILURE() << text << " was taken";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kBadFileName) << text;
    }
  }
}

}  // namespace
}  // namespace dos
