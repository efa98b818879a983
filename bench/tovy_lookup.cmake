# The invoice look-up of TOVY over the benchmark store, beside cat of PSBDY.
if(TARGET orv_bench_store)
  orv_bench(tovy_lookup_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tovy_lookup_bench.cpp
            DEPS orv_reprint orv_bench_store)
  add_dependencies(tovy_lookup_bench orv_tovy)
endif()
