# The transfer engine copying one file disk to disk, over HTTP and over Ice; run by
# scripts/bench-transfer.sh beside cp and curl on the same file.
add_executable(bench_transfer transfer/bench_transfer.cpp)
target_link_libraries(bench_transfer PRIVATE ZuFileTransferEx)

# A TCP relay adding a set delay in each direction, put in front of nginx and the Ice file server
# for the rows over a long link.
find_package(Threads REQUIRED)
add_executable(latency_relay relay/latency_relay.cpp)
target_link_libraries(latency_relay PRIVATE Threads::Threads)
