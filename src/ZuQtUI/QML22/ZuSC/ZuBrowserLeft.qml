import QtQuick 2.2
import QtQuick.Controls 1.2

// The browser's left drawer: a switch between site navigation (user data table and site
// drawers) and shopping help (guide chooser and step guide).
Rectangle {
    id: leftArea
    width: ZuSC.zusc_width
    height: ZuSC.zusc_height
    color: "#303030"

    property bool showGuide: false
    property bool userInfoFolded: false

    Item {
        id: pageSwitch
        objectName: "pageSwitch"
        x: 10
        width: parent.width - 20
        height: 40

        Repeater {
            model: ["网站导航", "教你购物"]
            Rectangle {
                x: index * pageSwitch.width / 2
                width: pageSwitch.width / 2
                height: pageSwitch.height
                color: (index === 1) === leftArea.showGuide ? "black" : "#4E4E4E"
                Text {
                    anchors.centerIn: parent
                    font.family: "微软雅黑"
                    font.pixelSize: 16
                    color: "white"
                    text: modelData
                }
                Rectangle {
                    visible: index === 1
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    width: 8
                    height: 8
                    radius: 4
                    color: switchArea.containsMouse ? "#70F720" : "red"
                }
                MouseArea {
                    id: switchArea
                    objectName: index === 0 ? "siteSwitchArea" : "guideSwitchArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: leftArea.showGuide = index === 1
                }
            }
        }

        Rectangle {
            id: switchCover
            width: pageSwitch.width / 2
            height: pageSwitch.height
            x: leftArea.showGuide ? pageSwitch.width / 2 : 0
            color: "black"
            opacity: 0.5
            Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
    }

    Item {
        id: pages
        anchors.top: pageSwitch.bottom
        anchors.topMargin: 5
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        Item {
            id: sitePage
            objectName: "sitePage"
            height: parent.height
            width: leftArea.showGuide ? 0 : parent.width
            visible: width > 0
            clip: true
            Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            Row {
                id: userInfoButtons
                x: 10
                spacing: 10
                ZuSC_Button {
                    objectName: "foldUserInfoBtn"
                    width: (pages.width - 30) / 2
                    height: 30
                    button_Background.color: "#4E4E4E"
                    button_Text.text: leftArea.userInfoFolded ? "展开信息" : "收起信息"
                    onClicked: leftArea.userInfoFolded = !leftArea.userInfoFolded
                }
                ZuSC_Button {
                    controlName: "saveUserInfo"
                    width: (pages.width - 30) / 2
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
                width: pages.width - 20
                height: leftArea.userInfoFolded ? 0
                        : Math.min(attribute_ContentHeight + 30, sitePage.height / 2)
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
                width: pages.width - 20
            }
        }

        Item {
            id: guidePage
            objectName: "guidePage"
            anchors.right: parent.right
            height: parent.height
            width: leftArea.showGuide ? parent.width : 0
            visible: width > 0
            clip: true
            Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            ZuSC_WebConfigList {
                id: configList
                controlName: "configList"
                x: 10
                width: pages.width - 20
                height: 60
            }

            ZuSC_WebBigStepList {
                controlName: "bigStepList"
                anchors.top: configList.bottom
                anchors.topMargin: 5
                anchors.bottom: parent.bottom
                x: 10
                width: pages.width - 20
            }
        }
    }
}
