# zu_add_test(<name> SOURCES <files...> LINKS <targets...> [TIMEOUT s] [LABELS ...] [ENVIRONMENT ...]
#             [PROGRAM_ONLY])
# One Qt Test executable registered as one CTest test, run headless. With PROGRAM_ONLY the program
# is only built; zu_add_test_run registers its runs.
set(ZU_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QT_HASH_SEED=0"
  "ZU_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "ZU_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")

function(zu_add_test name)
  cmake_parse_arguments(ZU "PROGRAM_ONLY" "TIMEOUT" "SOURCES;LINKS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ZU_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ZuTestSupport ${ZU_LINKS})
  if(NOT ZU_PROGRAM_ONLY)
    zu_add_test_run(${name} ${name} TIMEOUT ${ZU_TIMEOUT} LABELS ${ZU_LABELS} ENVIRONMENT ${ZU_ENVIRONMENT})
  endif()
endfunction()

# zu_add_test_run(<test name> <test program> [ARGS ...] [TIMEOUT s] [LABELS ...] [ENVIRONMENT ...])
# One more CTest test of a program made by zu_add_test: with Qt Test arguments (for example
# "function:row" to run some rows) or its own environment, so the parts of a long program run in
# parallel.
function(zu_add_test_run name program)
  cmake_parse_arguments(ZU "" "TIMEOUT" "ARGS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ZU_TIMEOUT)
    # A bound for a hung program, not a speed check: a loaded machine (two cores in CI, or a
    # second run beside this one) may take several times a test's usual time.
    set(ZU_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${program} ${ZU_ARGS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ZU_TIMEOUT}
    ENVIRONMENT "${ZU_TEST_ENV};${ZU_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "Totals: [0-2] passed, 0 failed, [1-9][0-9]* skipped")
  if(ZU_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ZU_LABELS}")
  endif()
endfunction()
