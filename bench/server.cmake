# Echo calls to a server of the suite (its requests handed to the workers of its dispatcher)
# beside the same calls to a bare Ice adapter. Run: bench_server_dispatch [calls] [rounds] [threads] [new]
add_executable(bench_server_dispatch ${CMAKE_CURRENT_LIST_DIR}/bench_server_dispatch.cpp)
target_link_libraries(bench_server_dispatch PRIVATE ZuIce ZuTestSupport ZuBenchSupport)
