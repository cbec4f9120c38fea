# Tests of the TCP command channel: frames and helpers, then client and server over loopback.
set(_command_links ZuBrowserBase Qt5::Network)
zu_add_test(tst_commandframes SOURCES tst_commandframes.cpp CommandTestSupport.h LINKS ${_command_links})
zu_add_test(tst_commandchannel SOURCES tst_commandchannel.cpp CommandTestSupport.h LINKS ${_command_links})
