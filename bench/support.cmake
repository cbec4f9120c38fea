# What the benchmarks share: samples with min, median and max, the load average, timed child
# processes (each contender of a table in a process of its own) and instruction counts under
# callgrind.
add_library(ZuBenchSupport STATIC support/ZuBenchSamples.h support/ZuBenchSamples.cpp
  support/ZuBenchProcess.h support/ZuBenchProcess.cpp)
target_include_directories(ZuBenchSupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(ZuBenchSupport PUBLIC Qt5::Core)
