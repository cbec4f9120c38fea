import QtQuick 2.2

// The file browser page of ZuFileBrowserWidget ("ZU_FileGlobal"): the folder tree on the left,
// the toolbar with the add button, the manager's buttons and the buttons of the selection, the
// extension switch, the grid of the current folder and the status bar with the transfer
// progress.
Rectangle {
    id: fileBrowser
    objectName: "fileBrowser"
    width: ZU_QuickWidget.ZU_Width
    height: ZU_QuickWidget.ZU_Height
    color: "white"

    property int toolbar_BtnHeight: 30
    property int toolbar_BtnWidth: 80

    FileTree {
        id: fileTree
        objectName: "fileTree"
        x: 1
        y: 1
        width: ZU_FileGlobal.treeWidth
        height: fileBrowser.height - 2
    }

    ZuSplitLine {
        id: treeLine
        x: fileTree.x + fileTree.width
        width: 1
        height: fileBrowser.height
    }

    Row {
        id: toolbar
        objectName: "toolbar"
        x: treeLine.x + 1
        height: fileBrowser.toolbar_BtnHeight

        ZuButton {
            objectName: "addButton"
            width: fileBrowser.toolbar_BtnWidth
            height: fileBrowser.toolbar_BtnHeight
            button_Text: "添加"
            visible: ZU_FileGlobal.canAddFile
            onClicked: ZU_FileGlobal.onAddFileClicked()
        }
        ZuCmdButtonList {
            objectName: "toolButtons"
            width: ZU_FileGlobal.btns.length * fileBrowser.toolbar_BtnWidth
            height: fileBrowser.toolbar_BtnHeight
            button_Width: fileBrowser.toolbar_BtnWidth
            button_Height: fileBrowser.toolbar_BtnHeight
            model: ZU_FileGlobal.btns
            onBtnClicked: ZU_FileGlobal.onBtnClicked(ZU_FileGlobal.btns[obj_Index])
        }
        ZuCmdButtonList {
            objectName: "groupButtons"
            width: ZU_FileGlobal.groupBtns.length * fileBrowser.toolbar_BtnWidth
            height: fileBrowser.toolbar_BtnHeight
            button_Width: fileBrowser.toolbar_BtnWidth
            button_Height: fileBrowser.toolbar_BtnHeight
            model: ZU_FileGlobal.groupBtns
            onBtnClicked: ZU_FileGlobal.onGroupBtnClicked(ZU_FileGlobal.groupBtns[obj_Index])
        }
        ZuCmdButtonList {
            width: 0
            height: fileBrowser.toolbar_BtnHeight
        }
    }

    ZuSplitLine {
        id: toolbarLine
        x: treeLine.x + 1
        y: fileBrowser.toolbar_BtnHeight
        width: fileBrowser.width - x
        height: 1
    }

    ZuChoseBox {
        id: extSwitch
        objectName: "extSwitch"
        anchors.right: parent.right
        anchors.rightMargin: 5
        y: fileBrowser.toolbar_BtnHeight * 0.17
        width: fileBrowser.toolbar_BtnWidth * 1.7
        height: fileBrowser.toolbar_BtnHeight * (1 - 2 * 0.17)
        choseText: "扩展名"
        unChoseText: "扩展名"
    }

    Rectangle {
        id: statusBar
        objectName: "statusBar"
        x: treeLine.x + 2
        y: fileBrowser.height - height - 1
        width: fileBrowser.width - x - 1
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
            wrapMode: Text.WrapAnywhere
            font.family: "微软雅黑"
            text: ZU_FileGlobal.statusStr
        }
    }

    FileGrid {
        id: fileGrid
        objectName: "fileGrid"
        x: treeLine.x + 1
        y: toolbarLine.y + 1
        width: fileBrowser.width - x
        height: statusBar.y - y
        show_Ext: extSwitch.isChoosed
    }
}
