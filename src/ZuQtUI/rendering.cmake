# How the programs draw Qt Quick: OpenGL where a context can be made, else the software renderer,
# and the scene graph's errors heard instead of ending the program (ZuQuickControl/).
list(APPEND ZUQTUI_SOURCES
  ZuQuickControl/ZuQuickRendering.h ZuQuickControl/ZuQuickRendering.cpp)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuQuickControl)
