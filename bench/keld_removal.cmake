# KELD's removal of posted invoices over 200,000 PSBDY records, beside cat of
# PSBDY and PSHDR.
if(TARGET orv_bench_store)
  orv_bench(keld_removal_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/keld_removal_bench.cpp
            DEPS orv_keld orv_bench_store orv_test_support)
  add_dependencies(keld_removal_bench orv_keld_program)
endif()
