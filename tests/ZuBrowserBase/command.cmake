# Tests of the TCP command channel: frames and helpers, then client and server over loopback.
set(_command_links ZuBrowserBase Qt5::Network)
# The loopback command server of the tests, also for the browser's tests.
add_library(ZuCommandTestSupport INTERFACE)
target_include_directories(ZuCommandTestSupport INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ZuCommandTestSupport INTERFACE ZuBrowserBase ZuTestSupport)
zu_add_test(tst_commandframes SOURCES tst_commandframes.cpp CommandTestSupport.h LINKS ${_command_links})
zu_add_test(tst_commandchannel SOURCES tst_commandchannel.cpp CommandTestSupport.h CommandTestServer.h
  LINKS ${_command_links} ZuCommandTestSupport)
