orv_bench(platform_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform_bench.cpp
  DEPS orv_bench_store orv_store orv_platform)

# The programs the CHAIN benchmark starts.
add_executable(orv_chain_probe ${CMAKE_CURRENT_SOURCE_DIR}/chain_probe.cpp)
target_link_libraries(orv_chain_probe PRIVATE orv_platform orv_test_support)
add_dependencies(platform_bench orv_chain_probe)
target_compile_definitions(platform_bench PRIVATE ORV_CHAIN_PROBE="$<TARGET_FILE:orv_chain_probe>")
