import QtQuick 2.2
import QtQuick.Controls 1.2

// Column of site drawers. A click on a drawer's bar opens or closes it; the groups and entries
// the user added carry a delete mark.
ZuSC_Object {
    id: zuscWebDrawerList

    property int webDrawer_ItemHeight: 30
    property int webDrawer_SubItemTitleHeight: 25
    property int webDrawer_SubItemDescriptionHeight: 40
    property int webDrawer_SubItemWebHeight: 20

    controlKey: ZuSCControlCore.createControlKey(controlKind_WebDrawerList, controlName)

    ScrollView {
        anchors.fill: parent
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

        ListView {
            id: webDrawerListView
            objectName: "webDrawerListView"
            cacheBuffer: 88888
            model: zuscWebDrawerList.zuscControl ? zuscWebDrawerList.zuscControl.webDrawerList : []
            onContentHeightChanged: ZuQMLDebuger.log("webDrawerListView.contentHeight", contentHeight)

            delegate: Item {
                id: drawer
                objectName: "drawer_" + index
                width: webDrawerListView.width
                height: zuscWebDrawerList.webDrawer_ItemHeight
                clip: true

                property QtObject drawerItem: modelData
                property bool opened: false
                readonly property int entriesHeight: (drawerItem ? drawerItem.subWebCount : 0)
                    * (zuscWebDrawerList.webDrawer_SubItemTitleHeight
                       + zuscWebDrawerList.webDrawer_SubItemDescriptionHeight
                       + zuscWebDrawerList.webDrawer_SubItemWebHeight)

                states: State {
                    name: "opened"
                    when: drawer.opened
                    PropertyChanges {
                        target: drawer
                        height: zuscWebDrawerList.webDrawer_ItemHeight + drawer.entriesHeight
                    }
                    PropertyChanges { target: entries; opacity: 1 }
                }
                transitions: Transition {
                    from: ""
                    to: "opened"
                    reversible: true
                    ParallelAnimation {
                        NumberAnimation { target: drawer; property: "height"; duration: 400; easing.type: Easing.OutCubic }
                        NumberAnimation { target: entries; property: "opacity"; duration: 300; easing.type: Easing.Linear }
                    }
                }

                Item {
                    id: drawerBar
                    width: parent.width
                    height: zuscWebDrawerList.webDrawer_ItemHeight

                    Image {
                        anchors.fill: parent
                        source: "../../QML/zuimages/webBackground.png"
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: barArea.containsMouse ? 0.8 : 0
                    }
                    MouseArea {
                        id: barArea
                        objectName: "drawerBarArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: drawer.opened = !drawer.opened
                    }
                    Text {
                        objectName: "drawerTitle"
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.right: drawerDeleteMark.left
                        anchors.verticalCenter: parent.verticalCenter
                        clip: true
                        font.family: "微软雅黑"
                        font.pixelSize: 16
                        color: "white"
                        // Titles come from the configuration server and the user: text only.
                        textFormat: Text.PlainText
                        text: drawer.drawerItem ? drawer.drawerItem.drawerTitle : ""
                    }
                    Text {
                        id: drawerDeleteMark
                        objectName: "drawerDeleteMark"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        visible: drawer.drawerItem !== null && drawer.drawerItem.userAdd
                        width: visible ? implicitWidth : 0
                        font.family: "微软雅黑"
                        font.pixelSize: 12
                        color: "white"
                        opacity: deleteArea.containsMouse ? 1 : 0.5
                        text: "[删除]"
                        MouseArea {
                            id: deleteArea
                            objectName: "drawerDeleteArea"
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                if (drawer.drawerItem)
                                    drawer.drawerItem.qml_BtnClicked();
                            }
                        }
                    }
                }

                ZuSCS_SubWebDrawerList {
                    id: entries
                    anchors.top: drawerBar.bottom
                    width: parent.width
                    height: drawer.entriesHeight
                    opacity: 0
                    webDrawer_SubItemTitleHeight: zuscWebDrawerList.webDrawer_SubItemTitleHeight
                    webDrawer_SubItemDescriptionHeight: zuscWebDrawerList.webDrawer_SubItemDescriptionHeight
                    webDrawer_SubItemWebHeight: zuscWebDrawerList.webDrawer_SubItemWebHeight
                    model: drawer.drawerItem ? drawer.drawerItem.subWebList : []
                }
            }
        }
    }
}
