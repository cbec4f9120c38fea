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
#
# Every library (and twin) is also installed by `cmake --install <build> --prefix <folder>`:
#   lib/lib<name>.so                     run path $ORIGIN, so the suite's libraries find each other
#   include/<name>/...                   the headers of the library's folder, in their sub-folders,
#                                        and the generated headers it publishes (Slice)
#   lib/cmake/<name>/<name>Config.cmake  for find_package(<name>); the target is ZuSuite::<name>
# A twin shares the headers of its library. This is set up at the end of the configure step, so a
# library's CMakeLists may still add include folders and links after zu_add_library.
#
# zu_install_program(<targets...>) installs programs into bin/ with the run path $ORIGIN/../lib.
#
# Each library and program is its own install component, named after its target, so that a build
# of some targets can install just those: zu_install_set(<name> <programs...>) writes
# <build>/install-sets/<name>.txt, the components of the programs and of every suite library they
# link (directly or not), one a line, for
#   cmake --install <build> --prefix <folder> --component <component>
# (scripts/install-set.sh <name> <folder> runs these lines).
#
# zu_install_check(), called before the first library or program, makes a whole install (no
# --component) stop first, and plainly, when the build has not made every library and program
# it would copy: the run scripts build only their part of the suite.

set(ZU_INSTALL_NAMESPACE ZuSuite::)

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
      # ZU_UPDATER_BUILD takes whole classes out of some headers, of which moc would then note that
      # they hold none. Every source is also built without it, where such a note still shows.
      set_property(TARGET ${_target} APPEND PROPERTY AUTOMOC_MOC_OPTIONS --no-notes)
      zu_map_to_twins(_pub ${_pub})
      zu_map_to_twins(_priv ${_priv})
    endif()
    target_link_libraries(${_target} PUBLIC ${_pub} PRIVATE ${_priv})
    set_target_properties(${_target} PROPERTIES
      LINK_WHAT_YOU_USE OFF
      INTERFACE_ZU_MAIN_TARGET ${name}
      INSTALL_RPATH "$ORIGIN")
    set_property(GLOBAL PROPERTY ZU_SUITE_LIBRARY_${_target} TRUE)
    set_property(GLOBAL APPEND PROPERTY ZU_INSTALLED_TARGETS ${_target})
    # A deferred call reads its arguments when it runs: pass today's values as text.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                   CALL zu_install_library [[${_target}]] [[${name}]] [[${CMAKE_CURRENT_SOURCE_DIR}]])")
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

function(zu_install_program)
  foreach(_target IN LISTS ARGN)
    set_target_properties(${_target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${_target} RUNTIME DESTINATION bin COMPONENT ${_target})
    set_property(GLOBAL APPEND PROPERTY ZU_INSTALLED_TARGETS ${_target})
  endforeach()
endfunction()

function(zu_install_check)
  install(CODE "include(\"${CMAKE_BINARY_DIR}/install-check.cmake\")")
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zu_write_install_check)
endfunction()

# Writes <build>/install-check.cmake, which the whole install runs first (see above).
function(zu_write_install_check)
  get_property(_targets GLOBAL PROPERTY ZU_INSTALLED_TARGETS)
  set(_files)
  foreach(_target IN LISTS _targets)
    string(APPEND _files "  \"$<TARGET_FILE:${_target}>\"\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-check.cmake CONTENT
"# Every library and program a whole install copies; none may be missing.
set(_missing)
foreach(_file IN ITEMS
${_files})
  if(NOT EXISTS \"\${_file}\")
    get_filename_component(_name \"\${_file}\" NAME)
    list(APPEND _missing \"\${_name}\")
  endif()
endforeach()
if(_missing)
  list(JOIN _missing \", \" _missing)
  message(FATAL_ERROR \"This build has not made the whole suite (missing: \${_missing}). \"
    \"Build it first (scripts/build.sh, or cmake --build <build>); scripts/run.sh and \"
    \"scripts/run-updater.sh build only what they run.\")
endif()
")
endfunction()

function(zu_install_set name)
  # A deferred call reads its arguments when it runs: pass today's values as text.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                 CALL zu_write_install_set [[${name}]] ${ARGN})")
endfunction()

# zu_suite_links(<out var> <target>): the suite libraries target links, directly or through
# other targets of the build (static ones among them).
function(zu_suite_links out target)
  set(_found)
  set(_seen ${target})
  set(_queue ${target})
  while(_queue)
    list(POP_FRONT _queue _current)
    get_target_property(_links ${_current} LINK_LIBRARIES)
    foreach(_link IN LISTS _links)
      if(NOT TARGET ${_link} OR _link IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen ${_link})
      get_target_property(_imported ${_link} IMPORTED)
      if(_imported)
        continue()
      endif()
      get_property(_isSuite GLOBAL PROPERTY ZU_SUITE_LIBRARY_${_link})
      if(_isSuite)
        list(APPEND _found ${_link})
      endif()
      list(APPEND _queue ${_link})
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(zu_write_install_set name)
  set(_components ${ARGN})
  foreach(_program IN LISTS ARGN)
    zu_suite_links(_libraries ${_program})
    list(APPEND _components ${_libraries})
  endforeach()
  list(REMOVE_DUPLICATES _components)
  list(JOIN _components "\n" _text)
  file(WRITE ${CMAKE_BINARY_DIR}/install-sets/${name}.txt "${_text}\n")
endfunction()

# zu_install_library(<target> <main library> <source folder>): the install rules and package files
# of one library (run at the end of the configure step, see above).
#
# Build folders become build-only include folders, and the installed headers stand in for them.
# A static library of this build in the link interface (the Slice code, built into the library)
# is linked in the build only; what it links itself and its headers go with the library.
function(zu_install_library target main sourceDir)
  set(_include include/${main})
  set(_installIncludes ${_include})
  set(_headerTargets)

  get_target_property(_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(_newDirs)
  foreach(_dir IN LISTS _dirs)
    if(_dir MATCHES "^\\$<(BUILD|INSTALL)_INTERFACE:")
      list(APPEND _newDirs "${_dir}")
      continue()
    endif()
    list(APPEND _newDirs "$<BUILD_INTERFACE:${_dir}>")
    if(_dir MATCHES "^\\$<TARGET_PROPERTY:([^,>]+),INTERFACE_INCLUDE_DIRECTORIES>$")
      list(APPEND _headerTargets ${CMAKE_MATCH_1})
    elseif(NOT _dir MATCHES "^\\$<")
      file(RELATIVE_PATH _relative ${sourceDir} ${_dir})
      if(_relative AND NOT _relative MATCHES "^\\.\\.")
        list(APPEND _installIncludes ${_include}/${_relative})
      endif()
    endif()
  endforeach()

  get_target_property(_links ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT _links)
    set(_links)
  endif()
  set(_newLinks)
  set(_usedLinks) # what users of the installed library link
  foreach(_link IN LISTS _links)
    if(TARGET ${_link})
      get_target_property(_type ${_link} TYPE)
      get_target_property(_imported ${_link} IMPORTED)
      if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
        list(APPEND _newLinks "$<BUILD_INTERFACE:${_link}>")
        list(APPEND _headerTargets ${_link})
        get_target_property(_inner ${_link} INTERFACE_LINK_LIBRARIES)
        foreach(_innerLink IN LISTS _inner)
          if(_innerLink)
            list(APPEND _newLinks "$<INSTALL_INTERFACE:${_innerLink}>")
            list(APPEND _usedLinks ${_innerLink})
          endif()
        endforeach()
        continue()
      endif()
    endif()
    list(APPEND _newLinks ${_link})
    list(APPEND _usedLinks ${_link})
  endforeach()

  list(REMOVE_DUPLICATES _headerTargets)
  foreach(_headerTarget IN LISTS _headerTargets)
    get_target_property(_more ${_headerTarget} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER _more EXCLUDE REGEX "^\\$<")
    foreach(_dir IN LISTS _more)
      list(APPEND _newDirs "$<BUILD_INTERFACE:${_dir}>")
    endforeach()
  endforeach()
  foreach(_dir IN LISTS _installIncludes)
    list(APPEND _newDirs "$<INSTALL_INTERFACE:${_dir}>")
  endforeach()
  list(REMOVE_DUPLICATES _newDirs)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_newDirs}"
    INTERFACE_LINK_LIBRARIES "${_newLinks}")

  # Headers: the library's folder once (the twin shares them), and the generated ones it publishes.
  if(target STREQUAL main)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE ${sourceDir} ${sourceDir}/*.h)
    foreach(_header IN LISTS _headers)
      get_filename_component(_folder ${_header} DIRECTORY)
      install(FILES ${sourceDir}/${_header} DESTINATION ${_include}/${_folder} COMPONENT ${target})
    endforeach()
    foreach(_headerTarget IN LISTS _headerTargets)
      get_target_property(_sources ${_headerTarget} SOURCES)
      list(FILTER _sources INCLUDE REGEX "\\.h$")
      install(FILES ${_sources} DESTINATION ${_include} COMPONENT ${target})
    endforeach()
  endif()

  install(TARGETS ${target} EXPORT ${target}Targets
          LIBRARY DESTINATION lib COMPONENT ${target} RUNTIME DESTINATION bin COMPONENT ${target}
          ARCHIVE DESTINATION lib COMPONENT ${target})
  install(EXPORT ${target}Targets NAMESPACE ${ZU_INSTALL_NAMESPACE} DESTINATION lib/cmake/${target}
          COMPONENT ${target})

  # What the package must find first: the suite's libraries it links, Qt, Ice, QuaZIP.
  set(_suite)
  set(_qt)
  set(_ice)
  set(_other)
  foreach(_link IN LISTS _usedLinks)
    get_property(_isSuite GLOBAL PROPERTY ZU_SUITE_LIBRARY_${_link})
    if(_isSuite)
      list(APPEND _suite ${_link})
    elseif(_link MATCHES "^Qt5::(.+)$")
      list(APPEND _qt ${CMAKE_MATCH_1})
    elseif(_link MATCHES "^Ice::(.+)$")
      list(APPEND _ice ${CMAKE_MATCH_1})
    elseif(_link MATCHES "^QuaZip::")
      list(APPEND _other "QuaZip-Qt5 1.4")
    elseif(_link MATCHES "^OpenSSL::")
      list(APPEND _other "OpenSSL")
    endif()
  endforeach()
  set(_find "include(CMakeFindDependencyMacro)\n")
  if(_qt)
    list(REMOVE_DUPLICATES _qt)
    list(JOIN _qt " " _qt)
    string(APPEND _find "find_dependency(Qt5 5.15 COMPONENTS ${_qt})\n")
  endif()
  if(_ice)
    list(REMOVE_DUPLICATES _ice)
    list(JOIN _ice " " _ice)
    string(APPEND _find "find_dependency(Ice 3.7 COMPONENTS ${_ice})\n")
  endif()
  list(REMOVE_DUPLICATES _other)
  foreach(_package IN LISTS _other)
    string(APPEND _find "find_dependency(${_package})\n")
  endforeach()
  list(REMOVE_DUPLICATES _suite)
  foreach(_library IN LISTS _suite)
    string(APPEND _find "find_dependency(${_library} CONFIG HINTS \"\${CMAKE_CURRENT_LIST_DIR}/../../..\")\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/${target}Config.cmake CONTENT
"# ${target} of the Zu suite: find_package(${target}) gives the target ${ZU_INSTALL_NAMESPACE}${target}.
${_find}include(\"\${CMAKE_CURRENT_LIST_DIR}/${target}Targets.cmake\")
")
  install(FILES ${CMAKE_BINARY_DIR}/package/${target}Config.cmake DESTINATION lib/cmake/${target}
          COMPONENT ${target})
endfunction()
