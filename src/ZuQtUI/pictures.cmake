# The pictures of the screens (zuimages/*.png, under ":/ZuQtUI/QML/zuimages"). They are drawn by
# zuimages/ZuImageDrawer.cpp and committed; `cmake --build build --target zuqtui_images` redraws
# them into the source tree. Neither target is part of the normal build.
list(APPEND ZUQTUI_SOURCES zuimages/zuimages.qrc)

add_executable(zuqtui_drawimages EXCLUDE_FROM_ALL zuimages/ZuImageDrawer.cpp)
target_link_libraries(zuqtui_drawimages PRIVATE Qt5::Gui)
add_custom_target(zuqtui_images
  COMMAND zuqtui_drawimages ${CMAKE_CURRENT_SOURCE_DIR}/zuimages
  DEPENDS zuqtui_drawimages
  COMMENT "Drawing the UI library's pictures into src/ZuQtUI/zuimages"
  VERBATIM)
