# The pictures of the screens (zuimages/*.png, under ":/ZuQtUI/QML/zuimages"). They are drawn by
# zuimages/ZuImageDrawer.cpp and committed; `cmake --build build --target zuqtui_images` redraws
# them into the source tree (not part of the normal build). The drawing program itself is built,
# so a test can compare its pictures with the committed ones.
# The updater's build has an earlier logo (logo_earlier.png under the name logo.png) and the star
# of its star background.
list(APPEND ZUQTUI_MAIN_RESOURCES zuimages/zuimages.qrc)
list(APPEND ZUQTUI_UPDATER_RESOURCES zuimages/zuimages_updater.qrc)

add_executable(zuqtui_drawimages zuimages/ZuImageDrawer.cpp)
target_link_libraries(zuqtui_drawimages PRIVATE Qt5::Gui)
add_custom_target(zuqtui_images
  COMMAND zuqtui_drawimages ${CMAKE_CURRENT_SOURCE_DIR}/zuimages
  DEPENDS zuqtui_drawimages
  COMMENT "Drawing the UI library's pictures into src/ZuQtUI/zuimages"
  VERBATIM)
