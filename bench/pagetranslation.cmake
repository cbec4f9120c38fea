# The page translator's walks over a large nested page beside a bare walk reading every element's
# inner markup. Run: bench_pagetranslation [elements] [depth] [rounds] [--no-callgrind]
add_executable(bench_pagetranslation ${CMAKE_CURRENT_LIST_DIR}/bench_pagetranslation.cpp)
target_link_libraries(bench_pagetranslation PRIVATE ZuBrowserLib ZuBenchSupport Qt5::WebKit Qt5::WebKitWidgets
  Qt5::Widgets)
