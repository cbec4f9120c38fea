# What the configuration library spends on device scripts beside the scripts' own work: one accept
# run for a device among 10, 100 and 1000 properties, and exchanges per second for 1 and 25 clock
# IOs on a line in memory; contenders interleaved, 5 rounds, min / median / max and the load
# average. Run: bench_configuration
add_executable(bench_configuration ${CMAKE_CURRENT_LIST_DIR}/bench_configuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/configuration_rounds.h)
target_link_libraries(bench_configuration PRIVATE ZuConfigurationTestSupport ZuConfiguration Qt5::Script)

# What the guards of the text natives, joins, JSON, Object.keys and for ... in cost a device
# script on ordinary data: microseconds per operation of a script run beside the same text in a bare engine;
# contenders interleaved, 5 rounds, min / median / max and the load average. Run: bench_script_natives
add_executable(bench_script_natives ${CMAKE_CURRENT_LIST_DIR}/bench_script_natives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/configuration_rounds.h)
target_link_libraries(bench_script_natives PRIVATE ZuConfiguration Qt5::Script)
