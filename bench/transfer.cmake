# The transfer engine copying one file disk to disk, over HTTP and over Ice; run by
# scripts/bench-transfer.sh beside cp and curl on the same file.
add_executable(bench_transfer transfer/bench_transfer.cpp)
target_link_libraries(bench_transfer PRIVATE ZuFileTransferEx)
