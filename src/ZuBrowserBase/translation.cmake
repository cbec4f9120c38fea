# Translation half: the sentence splitter, the translation client with its workers and Ice client,
# and the translation server, over the Slice module zubs (built by slice/ as ZuSlice_zubs).
list(APPEND ZUBROWSERBASE_SOURCES
  client/ZuBrowserBase.h client/ZuBrowserBase.cpp
  client/TransWordItem.h client/TransJob.h client/TransJobAssembly.h client/TransJobAssembly.cpp
  client/ZuSentenceSplitter.h client/ZuSentenceSplitter.cpp
  client/TransWordCache.h client/TransWordCache.cpp
  client/TransWordTable.h client/TransWordTable.cpp
  client/IceSslSetup.h client/IceSslSetup.cpp
  client/Dispatcher.h client/Dispatcher.cpp
  client/ZuTransClient.h client/ZuTransClient.cpp
  client/ZuTransThread.h client/ZuTransThread.cpp
  client/ClientTranslater.h client/ClientTranslater.cpp
  server/ServerTranslaterListener.h server/ServerTranslaterListener.cpp
  server/zServerTranslater.h server/zServerTranslater.cpp
  server/TranslaterServer.h server/TranslaterServer.cpp
  server/ServerTranslater.h server/ServerTranslater.cpp)
list(APPEND ZUBROWSERBASE_LINKS ZuSlice_zubs Ice::Ice Ice::IceSSL)
# The server keeps the bounds every Ice server of the suite keeps for a peer.
list(APPEND ZUBROWSERBASE_PRIVATE_LINKS ZuIceBounds)
