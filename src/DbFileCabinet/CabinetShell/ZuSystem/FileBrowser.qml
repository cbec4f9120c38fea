import QtQuick 2.2
import com.zutv 1.0
import "qrc:/ZuQtUI/QML"

// The file cabinet's page (DbFileCabinetWidget, "ZU_FileGlobal"): the folder tree on the left
// (a right click opens the open folder's menu), the toolbar, the open folder's sub-folders and
// files as a grid of cells (each file with its submit, return and delete buttons as it allows,
// its warning marker and its transfer's progress, and a tip box under the mouse), and the status
// line with the overall transfer progress.
Rectangle {
    id: cabinet
    objectName: "cabinet"
    width: ZU_QuickWidget.ZU_Width
    height: ZU_QuickWidget.ZU_Height
    color: "white"

    property int toolbar_Height: 30
    property int toolbar_BtnWidth: 80
    property int cell_Size: Math.max(ZuQMLHelper.iconSize, 110)
    property int cell_BarHeight: 25
    property int scroll_Width: 15

    FileTree {
        id: fileTree
        objectName: "fileTree"
        x: 1
        y: 1
        width: ZU_FileGlobal.treeWidth
        height: cabinet.height - 2
    }

    // Right clicks only; left clicks and the pointer go on to the tree's rows.
    MouseArea {
        objectName: "treeMenuArea"
        anchors.fill: fileTree
        acceptedButtons: Qt.RightButton
        onClicked: {
            var point = mapToItem(null, mouse.x, mouse.y);
            ZU_FileGlobal.onRightButtonClicked(point.x, point.y);
        }
    }

    ZuSplitLine {
        id: treeLine
        x: fileTree.x + fileTree.width
        width: 1
        height: cabinet.height
    }

    Row {
        id: toolbar
        objectName: "toolbar"
        x: treeLine.x + 1
        height: cabinet.toolbar_Height

        ZuButton {
            objectName: "addButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "添加"
            visible: ZU_FileGlobal.canAddFile
            onClicked: ZU_FileGlobal.onAddFileClicked()
        }
        ZuButton {
            objectName: "uploadButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "上传"
            visible: ZU_FileGlobal.canShowUpload
            onClicked: ZU_FileGlobal.onUploadFileClicked()
        }
        ZuButton {
            objectName: "gobackButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "退回"
            visible: ZU_FileGlobal.canShowGoback
            onClicked: ZU_FileGlobal.onGobackFileClicked()
        }
        ZuButton {
            objectName: "deleteButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "删除"
            visible: ZU_FileGlobal.canShowDel
            onClicked: ZU_FileGlobal.onDelFileClicked()
        }
        ZuButton {
            objectName: "uploadAllButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "全部上传"
            visible: ZU_FileGlobal.canShowAllFileUpdate
            onClicked: ZU_FileGlobal.onUploadAllFileClicked()
        }
        ZuButton {
            objectName: "gobackAllButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "全部退回"
            visible: ZU_FileGlobal.canShowAllGoback
            onClicked: ZU_FileGlobal.onGobackAllFileClicked()
        }
        ZuButton {
            objectName: "refreshButton"
            width: cabinet.toolbar_BtnWidth
            height: cabinet.toolbar_Height
            button_Text: "刷新"
            onClicked: ZU_FileGlobal.onRefreshNowClicked()
        }
    }

    ZuChoseBox {
        id: extSwitch
        objectName: "extSwitch"
        anchors.right: parent.right
        anchors.rightMargin: 5
        y: cabinet.toolbar_Height * 0.17
        width: cabinet.toolbar_BtnWidth * 1.7
        height: cabinet.toolbar_Height * (1 - 2 * 0.17)
        choseText: "扩展名"
        unChoseText: "扩展名"
    }

    ZuSplitLine {
        id: toolbarLine
        x: treeLine.x + 1
        y: cabinet.toolbar_Height
        width: cabinet.width - x
        height: 1
    }

    Item {
        id: filePane
        objectName: "filePane"
        x: treeLine.x + 1
        y: toolbarLine.y + 1
        width: cabinet.width - x
        height: statusBar.y - y

        readonly property bool __tall: grid.contentHeight > grid.height
        // Where the mouse was last seen over a cell; the tip box opens there.
        property point tipsAnchor: Qt.point(50, 50)

        function placeTips(area, mouseX, mouseY) {
            tipsAnchor = area.mapToItem(filePane, mouseX, mouseY);
        }

        GridView {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.leftMargin: 10
            anchors.rightMargin: filePane.__tall ? cabinet.scroll_Width : 0
            cellWidth: cabinet.cell_Size + 10
            cellHeight: cabinet.cell_Size + 10
            clip: true
            // Scrolled by its bar and the wheel only, so clicks always reach the cells.
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            model: ZU_FileFolderModel.modelItems
            onContentHeightChanged: ZU_FileFolderModel.setContentHeight(contentHeight)
            onContentYChanged: {
                if (!ZU_FileFolderModel.isContentChangeEnable)
                    contentY = ZU_FileFolderModel.contentY;
            }

            Connections {
                target: ZU_FileFolderModel
                function onOnContentYUpdated() { grid.contentY = ZU_FileFolderModel.contentY; }
            }

            // A click on empty space clears the selection.
            MouseArea {
                objectName: "emptyArea"
                z: -1
                width: grid.width
                height: Math.max(grid.height, grid.contentHeight)
                onClicked: ZU_FileFolderModel.clearSelect()
            }

            delegate: Item {
                id: cell
                objectName: "cell"
                width: cabinet.cell_Size
                height: cabinet.cell_Size

                property var row: ZU_FileFolderModel.getTreeListItemByIndex(index)
                readonly property bool isFile: row ? !row.isDir() : false
                property bool hovered: false

                function enter() {
                    ZuQMLHelper.beginTipsWait();
                    gridWheel.activeState = 1;
                    ZU_FileGlobal.setCurrentFileID(cell.isFile ? cell.row.getItemData() : 0);
                    cell.hovered = true;
                }
                function leave() {
                    ZuQMLHelper.setTipsVisible(false);
                    ZuQMLHelper.stopTipsWait();
                    ZU_FileGlobal.setCurrentFileID(0);
                    cell.hovered = false;
                }

                Rectangle {
                    objectName: "cellSelection"
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: 10
                    color: "lightblue"
                    opacity: 0.6
                    border.color: "blue"
                    border.width: 2
                    visible: cell.row ? cell.row.isItemSelected() : false
                }

                Rectangle {
                    objectName: "cellHover"
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: 10
                    color: "lightblue"
                    opacity: 0.6
                    visible: cell.hovered
                }

                Image {
                    id: picture
                    objectName: "cellPicture"
                    anchors.fill: parent
                    anchors.topMargin: cabinet.cell_BarHeight + 3
                    anchors.leftMargin: cabinet.cell_BarHeight
                    anchors.rightMargin: cabinet.cell_BarHeight
                    anchors.bottomMargin: cabinet.cell_BarHeight
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    asynchronous: true
                    source: cell.row ? cell.row.getImagePath() : ""
                }

                Text {
                    objectName: "cellName"
                    anchors.top: picture.bottom
                    width: cell.width
                    height: cabinet.cell_BarHeight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    clip: true
                    wrapMode: Text.WrapAnywhere
                    font.family: "微软雅黑"
                    text: cell.row ? cell.row.getFileName() + (extSwitch.isChoosed ? cell.row.getFileExtWidthDot() : "") : ""
                }

                MouseArea {
                    id: cellArea
                    objectName: "cellArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        ZuQMLHelper.setTipsVisible(false);
                        ZuQMLHelper.stopTipsWait();
                        cell.row.onItemClicked(grid.contentY, mouse.modifiers);
                    }
                    onDoubleClicked: {
                        ZuQMLHelper.stopTipsWait();
                        cell.row.onItemDoubleClicked();
                    }
                    onPositionChanged: {
                        ZuQMLHelper.setTipsVisible(false);
                        ZuQMLHelper.beginTipsWait();
                        filePane.placeTips(cellArea, mouse.x, mouse.y);
                    }
                    onEntered: {
                        filePane.placeTips(cellArea, mouseX, mouseY);
                        cell.enter();
                    }
                    onExited: cell.leave()
                }

                // The file's actions: submit, return, delete, each where the file allows it.
                Row {
                    objectName: "rowButtons"
                    x: 6
                    y: 2
                    height: cabinet.cell_BarHeight
                    readonly property real buttonWidth: (cell.width - 12) / 3

                    ZuButton {
                        objectName: "rowUpload"
                        width: parent.buttonWidth
                        height: parent.height
                        button_Text: "上传"
                        visible: cell.isFile && cell.row.isCanUpload()
                        onClicked: {
                            ZuQMLHelper.stopTipsWait();
                            cell.row.onUploadClicked();
                        }
                        onEntered: cell.enter()
                        onExited: cell.leave()
                    }
                    ZuButton {
                        objectName: "rowGoback"
                        width: parent.buttonWidth
                        height: parent.height
                        button_Text: "退回"
                        visible: cell.isFile && cell.row.isCanGoback()
                        onClicked: {
                            ZuQMLHelper.stopTipsWait();
                            cell.row.onGobackClicked();
                        }
                        onEntered: cell.enter()
                        onExited: cell.leave()
                    }
                    ZuButton {
                        objectName: "rowDelete"
                        width: parent.buttonWidth
                        height: parent.height
                        button_Text: "删除"
                        visible: cell.isFile && cell.row.isCanDel()
                        onClicked: {
                            ZuQMLHelper.stopTipsWait();
                            cell.row.onDelClicked();
                        }
                        onEntered: cell.enter()
                        onExited: cell.leave()
                    }
                }

                Item {
                    objectName: "warningMarker"
                    anchors.right: parent.right
                    anchors.bottom: picture.bottom
                    width: cabinet.cell_BarHeight
                    height: cabinet.cell_BarHeight
                    visible: cell.row ? cell.row.isWarning : false

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: cabinet.cell_BarHeight / 5
                        radius: width / 2
                        color: "red"
                    }
                    Text {
                        anchors.centerIn: parent
                        text: "新"
                        color: "white"
                        font.pixelSize: 11
                    }
                }

                ZuProcessBar {
                    objectName: "progressBar"
                    x: picture.x
                    y: picture.y + picture.height - height
                    width: picture.width
                    height: Math.max(6, 0.07 * cabinet.cell_Size)
                    visible: cell.row ? cell.row.hasProgress : false
                    process: cell.row ? cell.row.progress : 0
                }
            }
        }

        ItemMouseWheel {
            id: gridWheel
            wheelSpeed: 60
            onStepChanged: {
                if (step < 0) {
                    vScrollBar.contentY_Step = grid.cellHeight;
                    vScrollBar.stepAdd();
                } else if (step > 0) {
                    vScrollBar.contentY_Step = -grid.cellHeight;
                    vScrollBar.stepCut();
                }
            }
        }

        ZuVScrollBar {
            id: vScrollBar
            objectName: "gridVScrollBar"
            anchors.right: parent.right
            width: filePane.__tall ? cabinet.scroll_Width : 0
            height: parent.height
            flickableItem: grid
            flickableItem_ItemHeight: grid.cellHeight
            onContentYChanged: ZU_FileFolderModel.setContentY(grid.contentY)
        }

        // At the mouse; to its left or above it where it would leave the pane.
        ZuTips {
            id: tips
            objectName: "tips"
            x: filePane.tipsAnchor.x + width > grid.x + grid.width ? Math.max(0, filePane.tipsAnchor.x - width)
                                                                    : filePane.tipsAnchor.x
            y: filePane.tipsAnchor.y + height > grid.y + grid.height ? Math.max(0, filePane.tipsAnchor.y - height)
                                                                      : filePane.tipsAnchor.y
            z: 10
            width: ZU_FileGlobal.tipsWidth
            height: ZU_FileGlobal.tipsHeight
            show_Tip: ZU_FileGlobal.tips
            visible: ZuQMLHelper.tipsVisibale
        }
    }

    Rectangle {
        id: statusBar
        objectName: "statusBar"
        x: treeLine.x + 2
        y: cabinet.height - height - 1
        width: cabinet.width - x - 1
        height: 30
        color: "#E4E6E8"

        ZuProcessBar {
            id: statusProgress
            objectName: "statusProgress"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: 150
            visible: ZU_FileGlobal.canShowProcess
            process: ZU_FileGlobal.process
        }
        Text {
            objectName: "statusText"
            anchors.left: parent.left
            anchors.right: statusProgress.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            elide: Text.ElideRight
            font.family: "微软雅黑"
            text: ZU_FileGlobal.statusStr
        }
    }
}
