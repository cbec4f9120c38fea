import QtQuick 2.2
import com.zutv 1.0

// The contents of one folder as a grid of icons: the visible rows of ZU_FileFolderModel, each
// with its picture, name, delete and command buttons, "new" marker and progress bar, and a tool
// tip box that follows the mouse over files. Rows are fetched by index from the model, which
// tells the grid where to scroll, as in FileTree.qml. Rows without commands (rows of the other
// file model) show none.
Rectangle {
    id: fileGrid
    color: "white"

    property int item_Height: ZuQMLHelper.iconSize
    property int item_Width: ZuQMLHelper.iconSize
    property int scroll_Width: 15
    property int toolBar_Width: 40
    property int toolBar_Height: 25
    property real processBar_Height: 0.07 * ZuQMLHelper.iconSize
    property bool show_Ext: false

    readonly property bool __tall: grid.contentHeight > grid.height

    // Puts the tool tip at the mouse, to its left or above it where it would leave the grid.
    function placeTips(area, mouseX, mouseY) {
        var point = area.mapToItem(fileGrid, mouseX, mouseY);
        tips.x = point.x + tips.width > grid.x + grid.width ? point.x - tips.width : point.x;
        tips.y = point.y + tips.height > grid.y + grid.height ? point.y - tips.height : point.y;
    }

    GridView {
        id: grid
        objectName: "grid"
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.leftMargin: 10
        anchors.rightMargin: fileGrid.__tall ? fileGrid.scroll_Width : 0
        cellWidth: ZuQMLHelper.iconSize + 10
        cellHeight: ZuQMLHelper.iconSize + 10
        clip: true
        // Scrolled by its bar and the wheel only (the view turns wheel steps into bar steps).
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 50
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

        // Empty space under the cells (which take their own clicks): a click there clears the
        // selection.
        MouseArea {
            id: emptyArea
            objectName: "emptyArea"
            z: -1
            width: grid.width
            height: Math.max(grid.height, grid.contentHeight)
            onClicked: ZU_FileFolderModel.clearSelect()
        }

        delegate: Item {
            id: cell
            objectName: "cell"
            width: fileGrid.item_Width
            height: fileGrid.item_Height

            property var row: ZU_FileFolderModel.getTreeListItemByIndex(index)
            readonly property var commands: row && row.btns !== undefined ? row.btns : []
            property bool hovered: false

            function enter() {
                ZuQMLHelper.beginTipsWait();
                gridWheel.activeState = 1;
                ZU_FileGlobal.setCurrentFileID(!cell.row || cell.row.isDir() ? 0 : cell.row.getItemData());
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
                anchors.topMargin: fileGrid.toolBar_Height + 3
                anchors.leftMargin: fileGrid.toolBar_Height
                anchors.rightMargin: fileGrid.toolBar_Height
                anchors.bottomMargin: fileGrid.toolBar_Height
                fillMode: Image.PreserveAspectFit
                smooth: true
                asynchronous: true
                source: cell.row ? cell.row.getImagePath() : ""
            }

            Text {
                objectName: "cellName"
                anchors.top: picture.bottom
                width: cell.width
                height: fileGrid.toolBar_Height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                clip: true
                wrapMode: Text.WrapAnywhere
                font.family: "微软雅黑"
                text: cell.row ? cell.row.getFileName() + (fileGrid.show_Ext ? cell.row.getFileExtWidthDot() : "") : ""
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
                    fileGrid.placeTips(cellArea, mouse.x, mouse.y);
                }
                onEntered: cell.enter()
                onExited: cell.leave()
            }

            ZuButton {
                objectName: "delButton"
                x: 6
                y: 2
                width: fileGrid.toolBar_Width
                height: fileGrid.toolBar_Height
                button_Text: "删除"
                visible: cell.row ? cell.row.isCanDel() : false
                onClicked: {
                    ZuQMLHelper.stopTipsWait();
                    cell.row.onDelClicked();
                }
                onEntered: cell.enter()
                onExited: cell.leave()
            }

            ZuCmdButtonList {
                objectName: "cmdButtons"
                x: 6 + fileGrid.toolBar_Width
                y: 2
                width: cell.commands.length * fileGrid.toolBar_Width
                height: fileGrid.toolBar_Height
                button_Width: fileGrid.toolBar_Width
                button_Height: fileGrid.toolBar_Height
                model: cell.commands
                onBtnClicked: cell.row.onBtnClicked(cell.commands[obj_Index])
                onEntered: cell.enter()
                onExited: cell.leave()
            }

            Item {
                objectName: "newMarker"
                anchors.right: parent.right
                width: fileGrid.toolBar_Height
                height: fileGrid.toolBar_Height
                visible: cell.row ? cell.row.isWarning : false

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: fileGrid.toolBar_Height / 4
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
                height: fileGrid.processBar_Height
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
        width: fileGrid.__tall ? fileGrid.scroll_Width : 0
        height: parent.height
        flickableItem: grid
        flickableItem_ItemHeight: grid.cellHeight
        onContentYChanged: ZU_FileFolderModel.setContentY(grid.contentY)
    }

    ZuTips {
        id: tips
        objectName: "tips"
        x: 50
        y: 50
        z: 10
        width: ZU_FileGlobal.tipsWidth
        height: ZU_FileGlobal.tipsHeight
        show_Tip: ZU_FileGlobal.tips
        visible: ZuQMLHelper.tipsVisibale
    }
}
