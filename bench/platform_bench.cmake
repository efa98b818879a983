orv_bench(platform_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform_bench.cpp
  DEPS orv_bench_store orv_shared orv_ledger_files orv_transaction_files orv_platform)
