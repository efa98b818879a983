# GRAX over a store of 100,000 transactions: the scan and whole runs of the
# grand Z and the receipts detail report, beside cat of the scanned files.
orv_bench(grax_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/grax_bench.cpp DEPS orv_grax orv_bench_store orv_test_support)
add_dependencies(grax_bench orv_grax_program)
