# The benchmark store and the cat floor, for every benchmark that scans a store.
add_library(orv_bench_store STATIC ${CMAKE_CURRENT_SOURCE_DIR}/bench_store.cpp)
target_link_libraries(orv_bench_store PUBLIC orv_test_support)
