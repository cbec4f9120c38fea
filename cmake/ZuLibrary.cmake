# zu_add_library(<name>
#     EXPORT_DEFINE <macro defined while building the library>
#     SOURCES <files...>
#     [PUBLIC_INCLUDES <dirs...>]
#     [PUBLIC_LINKS <targets...>] [PRIVATE_LINKS <targets...>]
#     [UPDATER <twin name>])
#
# Makes the shared library <name>. With UPDATER it also makes the updater twin: a second shared
# library built from the very same sources with ZU_UPDATER_BUILD defined. In the twin every link to a
# suite library that has a twin of its own is replaced by that twin (ZuLog -> ZuUpdate_Log, ...), so
# the updater set never loads a main-set library. Twins must be declared after the libraries they link.
function(zu_add_library name)
  cmake_parse_arguments(ZU "" "EXPORT_DEFINE;UPDATER"
                        "SOURCES;PUBLIC_INCLUDES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ZU_PUBLIC_INCLUDES)
    set(ZU_PUBLIC_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(_variants ${name})
  if(ZU_UPDATER)
    list(APPEND _variants ${ZU_UPDATER})
    set_property(GLOBAL PROPERTY ZU_TWIN_OF_${name} ${ZU_UPDATER})
  endif()

  foreach(_target IN LISTS _variants)
    add_library(${_target} SHARED ${ZU_SOURCES})
    target_include_directories(${_target} PUBLIC ${ZU_PUBLIC_INCLUDES})
    target_compile_definitions(${_target} PRIVATE ${ZU_EXPORT_DEFINE})
    set(_pub ${ZU_PUBLIC_LINKS})
    set(_priv ${ZU_PRIVATE_LINKS})
    if(NOT _target STREQUAL name)
      target_compile_definitions(${_target} PUBLIC ZU_UPDATER_BUILD)
      zu_map_to_twins(_pub ${_pub})
      zu_map_to_twins(_priv ${_priv})
    endif()
    target_link_libraries(${_target} PUBLIC ${_pub} PRIVATE ${_priv})
    set_target_properties(${_target} PROPERTIES
      LINK_WHAT_YOU_USE OFF
      INTERFACE_ZU_MAIN_TARGET ${name})
  endforeach()
endfunction()

# zu_map_to_twins(<out var> <targets...>): each suite library replaced by its updater twin.
function(zu_map_to_twins out)
  set(_res)
  foreach(_t IN LISTS ARGN)
    get_property(_twin GLOBAL PROPERTY ZU_TWIN_OF_${_t})
    if(_twin)
      list(APPEND _res ${_twin})
    else()
      list(APPEND _res ${_t})
    endif()
  endforeach()
  set(${out} ${_res} PARENT_SCOPE)
endfunction()
