import QtQuick 2.2
import QtQuick.Controls 1.2

// The browser's left drawer, earlier form: site navigation only (the user data table and the site
// drawers), without the shopping help.
Rectangle {
    id: leftArea
    width: ZuSC.zusc_width
    height: ZuSC.zusc_height
    color: "#303030"

    property bool userInfoFolded: false

    Row {
        id: userInfoButtons
        x: 10
        y: 5
        spacing: 10
        ZuSC_Button {
            objectName: "foldUserInfoBtn"
            width: (leftArea.width - 30) / 2
            height: 30
            button_Background.color: "#4E4E4E"
            button_Text.text: leftArea.userInfoFolded ? "展开信息" : "收起信息"
            onClicked: leftArea.userInfoFolded = !leftArea.userInfoFolded
        }
        ZuSC_Button {
            controlName: "saveUserInfo"
            width: (leftArea.width - 30) / 2
            height: 30
            button_Background.color: "#4E4E4E"
            button_Text.text: "保存信息"
        }
    }

    ZuSC_AttributeTable {
        id: userInfoAttribute
        controlName: "userInfoAttribute"
        anchors.top: userInfoButtons.bottom
        anchors.topMargin: 5
        x: 10
        width: leftArea.width - 20
        height: leftArea.userInfoFolded ? 0 : Math.min(attribute_ContentHeight + 30, leftArea.height / 2)
        opacity: leftArea.userInfoFolded ? 0 : 1
        clip: true
        Behavior on height { NumberAnimation { duration: 300 } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    ZuSC_WebDrawerList {
        controlName: "webDrawerControl"
        anchors.top: userInfoAttribute.bottom
        anchors.topMargin: 5
        anchors.bottom: parent.bottom
        x: 10
        width: leftArea.width - 20
    }
}
