# The UI creator: a tree of a host's UI items built from a record (ZuUiCreator/).
list(APPEND ZUQTUI_SOURCES
  ZuUiCreator/ZuUiItem.h ZuUiCreator/ZuUiItem.cpp
  ZuUiCreator/ZuIUiElementCreator.h
  ZuUiCreator/ZuUiCreator.h ZuUiCreator/ZuUiCreator.cpp)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuUiCreator)
