import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

// The browser's title bar, earlier form (its logo menu has no proxy settings): logo menu,
// navigation buttons, address bar, forum and translate buttons, the side-area switches, the tab
// strip and the new-tab button. "ZuBrowserData" is the browser's main window.
Rectangle {
    id: titleBar
    width: ZuSC.zusc_width
    height: ZuSC.zusc_height
    color: "#303030"

    property string imageFolder: "../../QML/zuimages/"
    property bool hideLeftArea: false

    ZuSC_StarBackground {
        anchors.fill: parent
    }

    ZuSC_Button {
        id: logoBtn
        controlName: "logoBtn"
        x: 10
        y: 10
        width: 50
        height: 50
        button_UseImage: true
        button_Image: titleBar.imageFolder + "logo.png"

        Button {
            objectName: "logoMenuButton"
            anchors.fill: parent
            style: ButtonStyle {
                background: Item {}
            }
            menu: Menu {
                objectName: "logoMenu"
                style: MenuStyle {
                    frame: Rectangle { color: "white"; border.color: "#222122" }
                    itemDelegate.background: Rectangle {
                        implicitHeight: 20
                        color: styleData.selected ? "#e6810b" : "white"
                    }
                    itemDelegate.label: Text {
                        font.family: "微软雅黑"
                        font.pixelSize: 16
                        color: styleData.selected ? "white" : "#222122"
                        text: styleData.text
                    }
                }
                MenuItem {
                    objectName: "internetMenuItem"
                    text: "Internet选项"
                    onTriggered: ZuBrowserData.internetClicked()
                }
            }
        }
    }

    Row {
        id: navigationButtons
        anchors.left: logoBtn.right
        anchors.leftMargin: 10
        anchors.bottom: logoBtn.bottom
        anchors.bottomMargin: 8
        spacing: 10

        ZuSC_Button {
            controlName: "backBtn"
            width: 32
            height: 27
            button_UseImage: true
            button_Image: titleBar.imageFolder + "back_button_normal.png"
            button_HoverImage: titleBar.imageFolder + "back_button_hover.png"
            button_PressImage: titleBar.imageFolder + "back_button_press.png"
        }
        ZuSC_Button {
            controlName: "toBtn"
            width: 32
            height: 27
            button_UseImage: true
            button_Image: titleBar.imageFolder + "forward_normal.png"
            button_HoverImage: titleBar.imageFolder + "forward_hover.png"
            button_PressImage: titleBar.imageFolder + "forward_press.png"
        }
        ZuSC_Button {
            controlName: "refreshBtn"
            width: 32
            height: 27
            button_UseImage: true
            button_Image: titleBar.imageFolder + "bootmgr_normal.png"
            button_HoverImage: titleBar.imageFolder + "bootmgr_hover.png"
            button_PressImage: titleBar.imageFolder + "bootmgr_press.png"
        }
        ZuSC_Button {
            controlName: "favoriteBtn"
            width: 32
            height: 27
            button_UseImage: true
            button_Image: titleBar.imageFolder + "favorite_normal.png"
            button_HoverImage: titleBar.imageFolder + "favorite_hover.png"
            button_PressImage: titleBar.imageFolder + "favorite_press.png"
        }
    }

    ZuSC_Edit {
        id: webEdit
        controlName: "webEdit"
        anchors.left: navigationButtons.right
        anchors.leftMargin: 10
        anchors.right: feedbackBtn.left
        anchors.rightMargin: 10
        anchors.verticalCenter: navigationButtons.verticalCenter
        height: 28
        edit_LineEdit: true
        edit_Text.font.pixelSize: 17
    }

    ZuSC_Button {
        id: feedbackBtn
        controlName: "feedbackBtn"
        anchors.right: transBtn.left
        anchors.rightMargin: 5
        anchors.verticalCenter: navigationButtons.verticalCenter
        width: 60
        height: 35
        button_Background.color: "#4E4E4E"
        button_Text.text: "论坛"
        button_Text.font.pixelSize: 18
    }

    ZuSC_Button {
        id: transBtn
        controlName: "transBtn"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: navigationButtons.verticalCenter
        width: 60
        height: 35
        button_Background.color: "#4E4E4E"
        button_Text.text: ZuBrowserData.changeText
        button_Text.color: ZuBrowserData.textColor
        button_Text.font.pixelSize: 18
    }

    ZuSC_Button {
        id: leftAreaBtn
        objectName: "leftAreaBtn"
        x: 10
        anchors.top: logoBtn.bottom
        anchors.topMargin: 16
        width: 42
        height: 12
        button_UseImage: true
        // "»" while the drawer is hidden, "«" while it is shown.
        button_Image: titleBar.imageFolder + (titleBar.hideLeftArea ? "sidebar_button_normal.png"
                                                                    : "sidebar_button_2_normal.png")
        button_HoverImage: titleBar.imageFolder + (titleBar.hideLeftArea ? "sidebar_button_hover.png"
                                                                         : "sidebar_button_2_hover.png")
        button_PressImage: titleBar.imageFolder + (titleBar.hideLeftArea ? "sidebar_button_press.png"
                                                                         : "sidebar_button_2_press.png")
        onClicked: {
            titleBar.hideLeftArea = !titleBar.hideLeftArea;
            ZuBrowserData.hideLeftClicked(!titleBar.hideLeftArea);
        }
    }

    ZuSC_Button {
        id: rightAreaBtn
        objectName: "rightAreaBtn"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: logoBtn.bottom
        anchors.topMargin: 16
        width: 42
        height: 12
        button_UseImage: true
        // "«" while the form panels are hidden, "»" while they are shown.
        button_Image: titleBar.imageFolder + (ZuBrowserData.hideRightArea ? "sidebar_button_2_normal.png"
                                                                          : "sidebar_button_normal.png")
        button_HoverImage: titleBar.imageFolder + (ZuBrowserData.hideRightArea ? "sidebar_button_2_hover.png"
                                                                               : "sidebar_button_hover.png")
        button_PressImage: titleBar.imageFolder + (ZuBrowserData.hideRightArea ? "sidebar_button_2_press.png"
                                                                               : "sidebar_button_press.png")
        onClicked: ZuBrowserData.hideRightClicked(ZuBrowserData.hideRightArea)
    }

    ZuSC_TabBar {
        id: webTabBar
        controlName: "webTabBar"
        anchors.top: logoBtn.bottom
        anchors.topMargin: 10
        anchors.left: leftAreaBtn.right
        anchors.leftMargin: 10
        anchors.right: rightAreaBtn.left
        // Room for the new-tab button behind the last tab.
        anchors.rightMargin: 20 + addNewWebBtn.width
        height: 27
        onContentWidthChanged: addNewWebBtn.x = 50 + contentWidth + 10
    }

    ZuSC_Button {
        id: addNewWebBtn
        objectName: "addNewWebBtn"
        controlName: "addNewWebBtn"
        x: 50
        anchors.bottom: webTabBar.bottom
        width: 27
        height: 29
        button_UseImage: true
        button_Image: titleBar.imageFolder + "tab_new_normal.png"
        button_HoverImage: titleBar.imageFolder + "tab_new_hover.png"
        button_PressImage: titleBar.imageFolder + "tab_new_press.png"
    }
}
