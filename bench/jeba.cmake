# JEBA's batch posting run over the benchmark store, beside cat of the
# files it reads.
if(TARGET orv_bench_store)
  orv_bench(jeba_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/jeba_bench.cpp
            DEPS orv_posting orv_bench_store)
  add_dependencies(jeba_bench orv_jeba)
  target_compile_definitions(jeba_bench PRIVATE ORV_JEBA_PROGRAM="$<TARGET_FILE:orv_jeba>")
endif()
