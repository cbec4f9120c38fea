# Round trips per second through a COM channel on a socat pair, beside a raw QSerialPort
# ping-pong and a bare loop of the same scripts; a clock pass over 10, 100 and 1000 clock IOs
# beside a bare loop pushing the same tasks. Run: bench_channel [round trips]
add_executable(bench_channel ${CMAKE_CURRENT_LIST_DIR}/bench_channel.cpp)
target_link_libraries(bench_channel PRIVATE ZuConfigurationTestSupport ZuConfiguration Qt5::SerialPort)
