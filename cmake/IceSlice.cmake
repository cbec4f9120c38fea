# zu_slice_library(<target> <file.ice>...): runs slice2cpp (Ice 3.7, C++98 mapping) over the given
# Slice files and builds the generated code into a static, position-independent library that the
# suite's shared libraries link. Output lands in the current binary folder, which the target
# exports as an include path. Every .ice that another one includes must be listed too.
function(zu_slice_library target)
  cmake_parse_arguments(ZU "" "" "FILES;LINKS" ${ARGN})
  if(NOT ZU_FILES)
    set(ZU_FILES ${ZU_UNPARSED_ARGUMENTS})
  endif()
  set(_srcs)
  foreach(_ice IN LISTS ZU_FILES)
    get_filename_component(_abs "${_ice}" ABSOLUTE)
    get_filename_component(_dir "${_abs}" DIRECTORY)
    get_filename_component(_base "${_ice}" NAME_WE)
    add_custom_command(
      OUTPUT ${_base}.h ${_base}.cpp
      COMMAND ${Ice_SLICE2CPP_EXECUTABLE} -I${Ice_SLICE_DIR} -I${_dir} --depend --depend-file ${_base}.d ${_abs}
      COMMAND ${Ice_SLICE2CPP_EXECUTABLE} -I${Ice_SLICE_DIR} -I${_dir} --output-dir ${CMAKE_CURRENT_BINARY_DIR} ${_abs}
      MAIN_DEPENDENCY ${_abs}
      DEPENDS ${Ice_SLICE2CPP_EXECUTABLE}
      DEPFILE ${_base}.d
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      COMMENT "slice2cpp ${_ice}"
      VERBATIM)
    list(APPEND _srcs ${CMAKE_CURRENT_BINARY_DIR}/${_base}.h ${CMAKE_CURRENT_BINARY_DIR}/${_base}.cpp)
  endforeach()
  add_library(${target} STATIC ${_srcs})
  set_target_properties(${target} PROPERTIES
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PUBLIC Ice::Ice ${ZU_LINKS})
  # Generated code trips a few of our warnings; it is not ours to edit.
  target_compile_options(${target} PRIVATE -w)
endfunction()
