# Words per second through the translation client and server on loopback, beside the same words
# through one plain transWord loop. Run: bench_translation [words]
add_executable(bench_translation ${CMAKE_CURRENT_LIST_DIR}/bench_translation.cpp)
target_link_libraries(bench_translation PRIVATE ZuBrowserBase ZuTestSupport)
