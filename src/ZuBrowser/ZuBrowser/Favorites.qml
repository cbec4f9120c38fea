import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1

// The favourites window: the page's title and address, the folder to put it in, and buttons
// to make a folder, confirm and cancel. Host: ZuParentWidget (ZuBOFavoriteList).
Rectangle {
    id: root
    width: ZuParentWidget.ZU_Width
    height: ZuParentWidget.ZU_Height
    color: "#f4f4f4"

    // The folders as the table shows them. Renaming changes titles only, so the table keeps its
    // rows (and the open editor) while the user types; a new or replaced list is taken over.
    property var folders: []
    // The row whose name is being edited, or -1.
    property int editingRow: -1
    // The current row changed since the last click (a click on a row that was already
    // current opens its editor).
    property bool rowJustChanged: false

    // True when list begins with the folders shown now (the same objects in the same places).
    function extendsFolders(list) {
        if (list.length < folders.length)
            return false
        for (var i = 0; i < folders.length; ++i) {
            if (list[i] !== folders[i])
                return false
        }
        return true
    }

    // Takes a new or longer list over; the selection stays only when the list just grew.
    function refreshFolders() {
        var list = []
        var source = ZuParentWidget.favoriteList
        for (var i = 0; i < source.length; ++i)
            list.push(source[i])
        var grew = extendsFolders(list)
        if (grew && list.length === folders.length)
            return
        var row = grew ? table.currentRow : -1
        editingRow = -1
        folders = list
        selectRow(row)
    }

    function selectRow(row) {
        table.selection.clear()
        table.currentRow = row
        if (row >= 0)
            table.selection.select(row)
        rowJustChanged = false
    }

    Component.onCompleted: refreshFolders()

    Connections {
        target: ZuParentWidget
        function onFavoriteChanged() { root.refreshFolders() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 25
        spacing: 4

        GroupBox {
            Layout.fillWidth: true

            GridLayout {
                anchors.fill: parent
                columns: 2

                Label { text: "标题：" }
                TextField {
                    id: titleField
                    objectName: "titleField"
                    Layout.fillWidth: true
                    text: ZuParentWidget.webTitle
                }
                Label { text: "网址：" }
                TextField {
                    id: urlField
                    objectName: "urlField"
                    Layout.fillWidth: true
                    text: ZuParentWidget.webUrl
                }
            }
        }

        GroupBox {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TableView {
                id: table
                objectName: "folderTable"
                anchors.fill: parent
                model: root.folders

                TableViewColumn {
                    role: "title"
                    title: "文件夹"
                }

                itemDelegate: Item {
                    readonly property var folder: styleData.row >= 0 && styleData.row < root.folders.length
                                                  ? root.folders[styleData.row] : null
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: styleData.textColor
                        text: folder ? folder.title : ""
                        visible: root.editingRow !== styleData.row
                    }
                    Loader {
                        anchors.fill: parent
                        active: root.editingRow === styleData.row && styleData.row >= 0
                        sourceComponent: TextField {
                            objectName: "renameField"
                            text: folder ? folder.title : ""
                            Component.onCompleted: { forceActiveFocus(); selectAll() }
                            onTextChanged: ZuParentWidget.rename(text, styleData.row)
                            onEditingFinished: root.editingRow = -1
                        }
                    }
                }

                onCurrentRowChanged: {
                    root.rowJustChanged = true
                    if (root.editingRow !== currentRow)
                        root.editingRow = -1
                }
                onClicked: {
                    if (!root.rowJustChanged && row === currentRow)
                        root.editingRow = row
                    root.rowJustChanged = false
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item { Layout.fillWidth: true }
            Button {
                objectName: "newFolderButton"
                text: "新建文件夹"
                onClicked: {
                    ZuParentWidget.createClick()
                    root.selectRow(root.folders.length - 1)
                }
            }
            Button {
                objectName: "okButton"
                text: "确定"
                enabled: table.currentRow >= 0 && table.currentRow < root.folders.length
                onClicked: ZuParentWidget.okClick(titleField.text, urlField.text, table.currentRow)
            }
            Button {
                objectName: "cancelButton"
                text: "取消"
                onClicked: ZuParentWidget.cancelClick()
            }
        }
    }
}
