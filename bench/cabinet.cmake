# The cabinet's scan of uploaded working copies over 1,000 files of 1 MB (1 GB): its first pass
# (every file hashed), its second pass (nothing changed) and one md5sum over the same files.
# Run: bench_cabinet_scan [folder]   (default: a temporary folder; needs 1 GB of space)
add_executable(bench_cabinet_scan ${CMAKE_CURRENT_LIST_DIR}/bench_cabinet_scan.cpp)
target_link_libraries(bench_cabinet_scan PRIVATE ZuCabinetTestSupport DbFileCabinet)
