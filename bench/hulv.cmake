# HULV over the benchmark store: whole runs of the transactions report for
# one day and of all transactions with cost and margin, beside cat of the
# files they read.
orv_bench(hulv_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/hulv_bench.cpp DEPS orv_hulv orv_bench_store orv_test_support)
add_dependencies(hulv_bench orv_hulv_program)
