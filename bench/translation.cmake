# Words through the translation client beside one bare transWord loop, against a server process
# that takes a set time per call. Run: bench_translation [words] [rounds] [ms per call]
add_executable(bench_translation ${CMAKE_CURRENT_LIST_DIR}/bench_translation.cpp)
target_link_libraries(bench_translation PRIVATE ZuBrowserBase ZuTestSupport ZuBenchSupport)
