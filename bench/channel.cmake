# Serial channels and the work clock on a socat pair: round trips per second through a COM channel
# beside raw QSerialPort round trips on the same line and through the channel to a device that
# sends a byte after each reply, to a device keeping to the line's speed at 1200 and 9600 baud
# whose replies come whole or a byte at a time, clock passes over 10, 100 and 1000 clock IOs
# beside a bare loop pushing the same tasks, and how much of 25 IOs on a 100 ms cycle is served;
# contenders interleaved, min / median / max and the load average. Run: bench_channel [round trips]
add_executable(bench_channel ${CMAKE_CURRENT_LIST_DIR}/bench_channel.cpp ${CMAKE_CURRENT_LIST_DIR}/configuration_rounds.h)
target_link_libraries(bench_channel PRIVATE ZuConfigurationTestSupport ZuConfiguration Qt5::SerialPort)

# The work clock's mean period at 100 ms over 100 cycles with one busy process per core, beside a
# thread sleeping to absolute deadlines and one sleeping nominal 10 ms slices. Run: bench_workclock [rounds]
add_executable(bench_workclock ${CMAKE_CURRENT_LIST_DIR}/bench_workclock.cpp ${CMAKE_CURRENT_LIST_DIR}/configuration_rounds.h)
target_link_libraries(bench_workclock PRIVATE ZuConfigurationTestSupport ZuConfiguration)
