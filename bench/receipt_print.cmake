# Receipts printed per second over 10,000 transactions to a file sink, beside
# the unlocked scan of their PSBDY records.
orv_bench(receipt_print_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/receipt_print_bench.cpp
          DEPS orv_print orv_test_support orv_resource_builder)
