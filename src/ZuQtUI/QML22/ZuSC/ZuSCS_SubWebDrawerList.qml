import QtQuick 2.2

// The site entries of one drawer: title, description and address, with a delete mark on the
// entries the user added.
Item {
    id: subWebDrawerList

    property int webDrawer_SubItemTitleHeight: 22
    property int webDrawer_SubItemDescriptionHeight: 40
    property int webDrawer_SubItemWebHeight: 20
    property alias subWebList: subWebListView
    property alias model: subWebListView.model

    ListView {
        id: subWebListView
        objectName: "subWebListView"
        anchors.fill: parent
        interactive: false

        delegate: Item {
            id: subWebItem
            objectName: "subWebItem_" + index
            width: subWebListView.width
            height: subWebDrawerList.webDrawer_SubItemTitleHeight
                    + subWebDrawerList.webDrawer_SubItemDescriptionHeight
                    + subWebDrawerList.webDrawer_SubItemWebHeight

            property QtObject entry: modelData

            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 2
                color: "white"
            }
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 2
                color: "lightblue"
                opacity: entryArea.containsMouse ? 0.7 : 0
            }

            MouseArea {
                id: entryArea
                objectName: "subWebItemArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (subWebItem.entry)
                        subWebItem.entry.qml_Clicked();
                }
            }

            Column {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10

                Item {
                    width: parent.width
                    height: subWebDrawerList.webDrawer_SubItemTitleHeight
                    clip: true
                    Text {
                        objectName: "subWebTitle"
                        anchors.left: parent.left
                        anchors.right: deleteMark.left
                        anchors.verticalCenter: parent.verticalCenter
                        clip: true
                        font.family: "微软雅黑"
                        font.bold: true
                        font.pixelSize: 14
                        color: "#3385FF"
                        textFormat: Text.PlainText
                        text: subWebItem.entry ? subWebItem.entry.webTitle : ""
                    }
                    Text {
                        id: deleteMark
                        objectName: "subWebDeleteMark"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: subWebItem.entry !== null && subWebItem.entry.userAdd
                        width: visible ? implicitWidth : 0
                        font.family: "微软雅黑"
                        font.pixelSize: 12
                        color: "#0000FF"
                        text: "[删除]"
                        MouseArea {
                            objectName: "subWebDeleteArea"
                            anchors.fill: parent
                            onClicked: {
                                if (subWebItem.entry)
                                    subWebItem.entry.qml_BtnClicked();
                            }
                        }
                    }
                }
                Text {
                    objectName: "subWebDescription"
                    width: parent.width
                    height: subWebDrawerList.webDrawer_SubItemDescriptionHeight
                    clip: true
                    font.family: "微软雅黑"
                    font.pixelSize: 12
                    lineHeight: 1.2
                    color: "#7AA6D2"
                    textFormat: Text.PlainText
                    text: subWebItem.entry ? subWebItem.entry.webDescription : ""
                }
                Text {
                    objectName: "subWebUrl"
                    width: parent.width
                    height: subWebDrawerList.webDrawer_SubItemWebHeight
                    clip: true
                    font.family: "微软雅黑"
                    font.pixelSize: 12
                    color: "#0000FF"
                    textFormat: Text.PlainText
                    text: subWebItem.entry ? subWebItem.entry.webUrl : ""
                }
            }
        }
    }
}
