orv_bench(text_search_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/text_search_bench.cpp DEPS orv_lookup orv_bench_store)
