# One accept run of an IO (rewrite, new engine, evaluate, call) for a device among 10, 100 and
# 1000 properties, beside a bare run of the already rewritten text. Run: bench_configuration
add_executable(bench_configuration ${CMAKE_CURRENT_LIST_DIR}/bench_configuration.cpp)
target_link_libraries(bench_configuration PRIVATE ZuConfigurationTestSupport ZuConfiguration Qt5::Script)
