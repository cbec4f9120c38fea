# The zip tool: archives of flat file lists or folder trees, and unpacking into a folder.
list(APPEND ZUQTBASE_SOURCES
  ZipTool/ZuZipFileTreeItem.h ZipTool/ZuZipFileTreeItem.cpp
  ZipTool/ZuZipTool.h ZipTool/ZuZipTool.cpp)
list(APPEND ZUQTBASE_LINKS QuaZip::QuaZip)
