# Saving and loading 10,000 records beside a bare QDomDocument parse and write of the same file,
# each contender in a process of its own. Run: bench_records [records] [rounds] [--no-callgrind]
add_executable(bench_records records/bench_records.cpp)
target_link_libraries(bench_records PRIVATE ZuQtBase ZuBenchSupport)
