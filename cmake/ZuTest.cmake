# zu_add_test(<name> SOURCES <files...> LINKS <targets...> [TIMEOUT s] [LABELS ...])
# One Qt Test executable registered as one CTest test, run headless.
set(ZU_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QT_HASH_SEED=0"
  "ZU_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "ZU_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")

function(zu_add_test name)
  cmake_parse_arguments(ZU "" "TIMEOUT" "SOURCES;LINKS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ZU_TIMEOUT)
    set(ZU_TIMEOUT 120)
  endif()
  add_executable(${name} ${ZU_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ZuTestSupport ${ZU_LINKS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ZU_TIMEOUT}
    ENVIRONMENT "${ZU_TEST_ENV};${ZU_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "Totals: [0-2] passed, 0 failed, [1-9][0-9]* skipped")
  if(ZU_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ZU_LABELS}")
  endif()
endfunction()
