# TCP command channel: frames and their helpers (FTools/), the command client (client/) and the
# command server (server/).
list(APPEND ZUBROWSERBASE_SOURCES
  FTools/FCommand.h FTools/FCommand.cpp
  FTools/FCommandReader.h FTools/FCommandReader.cpp
  FTools/FSerialize.h FTools/FSerialize.cpp
  FTools/FSuperProp.h FTools/FSuperProp.cpp
  FTools/FStringFunction.h FTools/FStringFunction.cpp
  FTools/FTools.h FTools/FTools.cpp
  client/FTcpListener.h
  client/FCommandClient.h client/FCommandClient.cpp
  client/FTcpClient.h client/FTcpClient.cpp
  client/FTcpClientManger.h client/FTcpClientManger.cpp
  server/FBase_Command.h server/FBase_Command.cpp
  server/FTcpDealer.h server/FTcpDealer.cpp
  server/FCommandDealer.h server/FCommandDealer.cpp
  server/FTcpDealerContainer.h server/FTcpDealerContainer.cpp
  server/FConnectRunningThread.h server/FConnectRunningThread.cpp
  server/FConnectService.h server/FConnectService.cpp
  server/FTcpServerMgr.h server/FTcpServerMgr.cpp)
list(APPEND ZUBROWSERBASE_LINKS Qt5::Network)
