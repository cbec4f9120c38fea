# Tests of the translation half: splitting, the Ice client and server over loopback (TCP and SSL),
# and the translation client end to end. Ice tests make their IceSSL files in a temporary folder.
add_library(ZuTranslationTestSupport STATIC
  CertsWorkDir.h CertsWorkDir.cpp
  TestTranslaterListener.h TestTranslaterListener.cpp
  FakeTranslaterServer.h FakeTranslaterServer.cpp)
target_include_directories(ZuTranslationTestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ZuTranslationTestSupport PUBLIC ZuBrowserBase ZuTestSupport)

zu_add_test(tst_translation_split SOURCES tst_translation_split.cpp LINKS ZuBrowserBase)
zu_add_test(tst_translation_wordtable SOURCES tst_translation_wordtable.cpp LINKS ZuBrowserBase)
zu_add_test(tst_translation_ice SOURCES tst_translation_ice.cpp LINKS ZuTranslationTestSupport)
zu_add_test(tst_translation_client SOURCES tst_translation_client.cpp LINKS ZuTranslationTestSupport)
