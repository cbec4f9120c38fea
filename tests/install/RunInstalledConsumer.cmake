# cmake -DZU_BUILD_DIR=<suite build> -DZU_CONSUMER_SOURCE=<consumer folder> -DZU_GENERATOR=<generator>
#       -DZU_CXX_COMPILER=<compiler> [-DZU_SANITIZE=<sanitizers>] -P RunInstalledConsumer.cmake
#
# Installs the built suite into a fresh folder, builds the consumer program against it with
# find_package only (nothing of the suite's build or source folders is visible to it), and runs
# it: it writes a record file and reads it back. A suite built with sanitizers needs them in the
# programs that load its libraries too: the consumer is built with the same ones.
cmake_minimum_required(VERSION 3.25)

string(RANDOM LENGTH 8 _tag)
set(_work "${ZU_BUILD_DIR}/install-check/${_tag}")
file(REMOVE_RECURSE "${_work}")
set(_prefix "${_work}/prefix")
set(_build "${_work}/consumer")

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_result}):\n${_out}")
  endif()
  set(step_output "${_out}" PARENT_SCOPE)
endfunction()

run_step("install" ${CMAKE_COMMAND} --install "${ZU_BUILD_DIR}" --prefix "${_prefix}")

# The layout: libraries with their run path, headers, package files.
foreach(_file lib/libZuQtBase.so lib/libZuLog.so lib/libZuUpdate_QtBase.so include/ZuQtBase/ZuFieldObjXml.h
              include/ZuQtBase/ZuDatabase/ZuIDatabase.h include/ZuFileTransfer/zuft.h
              lib/cmake/ZuQtBase/ZuQtBaseConfig.cmake lib/cmake/ZuQtBase/ZuQtBaseTargets.cmake)
  if(NOT EXISTS "${_prefix}/${_file}")
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()
run_step("readelf" readelf -d "${_prefix}/lib/libZuQtBase.so")
if(NOT step_output MATCHES "RUNPATH[^\n]*\\[\\$ORIGIN\\]")
  message(FATAL_ERROR "libZuQtBase.so has no run path $ORIGIN:\n${step_output}")
endif()
if(step_output MATCHES "${ZU_BUILD_DIR}")
  message(FATAL_ERROR "libZuQtBase.so still points into the build folder:\n${step_output}")
endif()

set(_sanitize)
if(ZU_SANITIZE)
  set(_sanitize "-DCMAKE_CXX_FLAGS=-fsanitize=${ZU_SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${ZU_SANITIZE}")
endif()
run_step("configure the consumer" ${CMAKE_COMMAND} -S "${ZU_CONSUMER_SOURCE}" -B "${_build}" -G "${ZU_GENERATOR}"
         -DCMAKE_CXX_COMPILER=${ZU_CXX_COMPILER} -DCMAKE_PREFIX_PATH=${_prefix} -DCMAKE_BUILD_TYPE=Release
         ${_sanitize})
run_step("build the consumer" ${CMAKE_COMMAND} --build "${_build}")

# The program finds the installed libraries, not the build's.
run_step("ldd" ldd "${_build}/zu_record_tool")
if(NOT step_output MATCHES "libZuQtBase\\.so => ${_prefix}/lib/libZuQtBase\\.so")
  message(FATAL_ERROR "the consumer does not load the installed libZuQtBase.so:\n${step_output}")
endif()

set(_record "${_work}/shop.xml")
run_step("write a record" "${_build}/zu_record_tool" write "${_record}")
file(READ "${_record}" _xml)
if(NOT _xml MATCHES "<shop " OR NOT _xml MATCHES "name=\"樱花杂货店\"")
  message(FATAL_ERROR "unexpected record file:\n${_xml}")
endif()
run_step("read the record" "${_build}/zu_record_tool" read "${_record}")
if(NOT step_output MATCHES "樱花杂货店 3 1234.5")
  message(FATAL_ERROR "unexpected record read back:\n${step_output}")
endif()

file(REMOVE_RECURSE "${_work}")
message(STATUS "installed suite used by an outside program: ok")
