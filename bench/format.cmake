# The formatting routines of the per-record paths (print templates, the
# screen's PRINT, FNROUND, VAL), each beside snprintf, memcpy or strtod of
# the same values.
orv_bench(format_bench SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/format_bench.cpp DEPS orv_basic orv_platform)
