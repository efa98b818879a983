# FARN's form layout grid of 250 columns and 150 lines at 17 characters per
# inch, printed to a file, beside cat of the printed file.
orv_bench(farn_grid_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/farn_grid_bench.cpp
          DEPS orv_forms orv_bench_store orv_test_support)
add_dependencies(farn_grid_bench orv_farn)
