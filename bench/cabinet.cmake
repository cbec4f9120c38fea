# The cabinet's scan of uploaded working copies over 1,000 files of 1 MB (1 GB): its first pass
# (every file hashed) beside md5sum, its second pass (nothing changed) beside an SQLite select of
# the rows plus one stat per file. Run: bench_cabinet_scan [folder] [rounds]
#   (default folder: a temporary one; needs 1 GB of space)
add_executable(bench_cabinet_scan ${CMAKE_CURRENT_LIST_DIR}/bench_cabinet_scan.cpp)
target_link_libraries(bench_cabinet_scan PRIVATE ZuCabinetTestSupport DbFileCabinet ZuBenchSupport Qt5::Sql)
