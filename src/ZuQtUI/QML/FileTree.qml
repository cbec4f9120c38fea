import QtQuick 2.2
import com.zutv 1.0

// The folder tree of the file views: the visible rows of ZU_FileTreeModel as an indented list,
// each with its expand arrow, icon, badge and name. Rows are fetched by index from the model,
// which tells the list where to scroll: while the model rebuilds its rows
// (isContentChangeEnable false) the list keeps the model's contentY.
Rectangle {
    id: fileTree
    color: "white"

    property int item_Height: 20
    property int item_StatusWidth: 16
    property int item_StatusHeight: 16
    property int scroll_Width: 15
    property int scroll_Height: 15

    // Measured against the whole tree, so the scroll bars' room does not feed back into them.
    readonly property bool __tall: treeList.contentHeight > fileTree.height
    readonly property bool __wide: treeList.contentWidth > fileTree.width

    ListView {
        id: treeList
        objectName: "treeList"
        anchors.fill: parent
        anchors.rightMargin: fileTree.__tall ? fileTree.scroll_Width : 0
        anchors.bottomMargin: fileTree.__wide ? fileTree.scroll_Height : 0
        spacing: 0
        clip: true
        // Scrolled by its bar and the wheel only (the view turns wheel steps into bar steps).
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.NoHighlightRange
        highlightMoveDuration: 100
        model: ZU_FileTreeModel.modelItems
        contentWidth: ZU_FileTreeModel.contentWidth
        onContentHeightChanged: ZU_FileTreeModel.setContentHeight(contentHeight)
        onContentYChanged: {
            if (!ZU_FileTreeModel.isContentChangeEnable)
                contentY = ZU_FileTreeModel.contentY;
        }

        Connections {
            target: ZU_FileTreeModel
            function onOnContentYUpdated() { treeList.contentY = ZU_FileTreeModel.contentY; }
        }

        delegate: Item {
            id: treeRow
            objectName: "treeRow"
            width: 1500
            height: fileTree.item_Height

            property var row: ZU_FileTreeModel.getTreeListItemByIndex(index)
            readonly property int leftScale: row ? row.getLeftScale() : 0
            readonly property real indent: fileTree.item_Height * leftScale
            readonly property bool folderChildren: row ? row.hasDirChildren() : false
            readonly property int count: row ? row.countNum : 0
            property bool hovered: false

            function toggle() {
                row.onExpandClicked(treeRow.y + fileTree.item_Height, treeList.contentY, treeList.height);
            }
            function enter() {
                treeRow.hovered = true;
                treeWheel.activeState = 1;
            }

            Rectangle {
                objectName: "rowSelection"
                x: treeRow.indent
                width: treeRow.width - treeRow.indent
                height: treeRow.height
                color: "blue"
                opacity: 0.4
                visible: treeRow.row ? treeRow.row.isItemSelected() : false
            }

            Rectangle {
                objectName: "rowHover"
                x: treeRow.indent
                width: treeRow.width - treeRow.indent
                height: treeRow.height
                color: "lightblue"
                opacity: 0.6
                visible: treeRow.hovered
            }

            Image {
                readonly property bool expanded: treeRow.row ? treeRow.row.isExpand() : false
                objectName: "expandArrow"
                x: treeRow.indent - width
                y: 4
                width: treeRow.folderChildren ? 16 : 0
                height: treeRow.folderChildren ? 16 : 0
                source: treeRow.hovered ? (expanded ? "zuimages/expandedLight.png" : "zuimages/collapsedLight.png")
                                        : (expanded ? "zuimages/expanded.png" : "zuimages/collapsed.png")
            }

            Item {
                objectName: "rowContent"
                x: treeRow.indent
                width: treeRow.width - treeRow.indent
                height: treeRow.height

                Image {
                    objectName: "rowIcon"
                    width: fileTree.item_Height
                    height: fileTree.item_Height
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    source: treeRow.row ? treeRow.row.getImagePath() : ""
                }

                Item {
                    objectName: "badge"
                    x: fileTree.item_Height
                    width: fileTree.item_Height
                    height: fileTree.item_Height
                    visible: treeRow.count !== 0

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: fileTree.item_Height * 0.2
                        radius: width / 2
                        color: "red"
                    }
                    Text {
                        anchors.centerIn: parent
                        text: treeRow.count
                        color: "white"
                        font.pixelSize: 9
                    }
                }

                Text {
                    id: rowName
                    objectName: "rowName"
                    x: (treeRow.count !== 0 ? 2 : 1) * fileTree.item_Height
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "微软雅黑"
                    font.pixelSize: 14
                    text: treeRow.row ? treeRow.row.getFileName() : ""

                    function reportWidth() {
                        ZU_FileTreeModel.setContentWidth(fileTree.item_Height * (treeRow.leftScale + 1)
                                                         + text.length * font.pixelSize);
                    }
                    onTextChanged: reportWidth()
                    Component.onCompleted: reportWidth()
                }
            }

            MouseArea {
                objectName: "rowMouseArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: treeRow.row.onItemClicked(treeList.contentY, mouse.modifiers)
                onDoubleClicked: treeRow.toggle()
                onEntered: treeRow.enter()
                onExited: treeRow.hovered = false
            }

            MouseArea {
                objectName: "expandArea"
                x: fileTree.item_Height * (treeRow.leftScale - 1)
                width: treeRow.folderChildren ? fileTree.item_Height : 0
                height: treeRow.height
                hoverEnabled: true
                onClicked: treeRow.toggle()
                onEntered: treeRow.enter()
                onExited: treeRow.hovered = false
            }
        }
    }

    ItemMouseWheel {
        id: treeWheel
        wheelSpeed: 60
        onStepChanged: {
            if (step < 0) {
                vScrollBar.contentY_Step = fileTree.item_Height;
                vScrollBar.stepAdd();
            } else if (step > 0) {
                vScrollBar.contentY_Step = -fileTree.item_Height;
                vScrollBar.stepCut();
            }
        }
    }

    ZuVScrollBar {
        id: vScrollBar
        objectName: "treeVScrollBar"
        anchors.right: parent.right
        width: fileTree.__tall ? fileTree.scroll_Width : 0
        height: treeList.height
        flickableItem: treeList
        flickableItem_ItemHeight: fileTree.item_Height
        onContentYChanged: ZU_FileTreeModel.setContentY(treeList.contentY)
    }

    ZuHScrollBar {
        objectName: "treeHScrollBar"
        anchors.bottom: parent.bottom
        width: treeList.width
        height: fileTree.__wide ? fileTree.scroll_Height : 0
        flickableItem: treeList
        flickableItem_ItemWidth: fileTree.item_Height
    }
}
