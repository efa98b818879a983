# WINQ from its start to the hand-over to the sales program, beside cat of
# the files it reads.
if(TARGET orv_bench_store)
  orv_bench(winq_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/winq_bench.cpp
            DEPS orv_salesfront orv_bench_store)
  add_dependencies(winq_bench orv_winq)
endif()
