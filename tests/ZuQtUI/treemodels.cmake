# Tests of the tree nodes, the tree models with their selection, and the file rows, partly through
# a QML view that shows the rows.
set(_ui ZuQtUITestSupport ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets Qt5::Qml)

zu_add_test(tst_zutreeitem SOURCES tst_zutreeitem.cpp LINKS ${_ui})
zu_add_test(tst_zuquicktreemodel SOURCES tst_zuquicktreemodel.cpp LINKS ${_ui})
zu_add_test(tst_zuquickfileitem SOURCES tst_zuquickfileitem.cpp LINKS ${_ui})
