# How the programs draw Qt Quick without OpenGL, with QT_QUICK_BACKEND unset (the other tests run
# with the software renderer chosen): the helper, once with the UI library and once with the
# updater's build of it, and the showcase lines of the README run exactly as written there.
foreach(_build ZuQtUI ZuUpdate_QtUi)
  set(_test tst_zuquickrendering)
  if(_build STREQUAL ZuUpdate_QtUi)
    set(_test tst_zuquickrendering_updater)
  endif()
  zu_add_test(${_test} SOURCES tst_zuquickrendering.cpp
    LINKS ${_build} Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)
  set_tests_properties(${_test} PROPERTIES ENVIRONMENT_MODIFICATION "QT_QUICK_BACKEND=unset:")
endforeach()

add_test(NAME tst_readme_tryitnow
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/readme_tryitnow.sh ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR})
set_tests_properties(tst_readme_tryitnow PROPERTIES TIMEOUT 300 ENVIRONMENT "${ZU_TEST_ENV}"
  ENVIRONMENT_MODIFICATION "QT_QUICK_BACKEND=unset:;QT_QPA_PLATFORM=unset:;DISPLAY=unset:;XDG_RUNTIME_DIR=unset:")
