import QtQuick 2.2
import QtQuick.Controls 1.2

// The strip of page tabs. Tabs are at most tab_MaxWidth wide and share the strip when they do
// not fit; contentWidthChanged tells the title bar where the strip ends.
ZuSC_Object {
    id: zuscTabBar

    property int tab_MaxWidth: 225
    signal contentWidthChanged(int contentWidth)

    controlKey: ZuSCControlCore.createControlKey(controlKind_TabBar, controlName)

    // The tab that the context menu acts on.
    property QtObject __menuTab: null

    function __menuAction(method) {
        var tab = __menuTab;
        __menuTab = null;
        if (tab)
            tab[method]();
    }

    ListView {
        id: tabListView
        objectName: "tabListView"
        anchors.fill: parent
        clip: true
        spacing: 0
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        model: zuscTabBar.zuscControl ? zuscTabBar.zuscControl.tabList : []

        readonly property real tabWidth: count * zuscTabBar.tab_MaxWidth > width && count > 0
                                         ? width / count : zuscTabBar.tab_MaxWidth

        onContentWidthChanged: zuscTabBar.contentWidthChanged(Math.round(tabWidth * count))

        delegate: Item {
            id: tabItem
            objectName: "tab_" + index
            width: tabListView.tabWidth
            height: tabListView.height

            property QtObject tab: modelData
            readonly property bool current: tab !== null && tab.isCurrentTab

            Rectangle {
                id: tabBackground
                anchors.fill: parent
                anchors.rightMargin: 4
                radius: 3
                color: tabItem.current ? "white" : "#515253"
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 3
                color: tabItem.current ? "white" : "#515253"
            }
            Rectangle {
                anchors.fill: tabBackground
                radius: 3
                color: "#626364"
                visible: !tabItem.current
                opacity: tabMouseArea.containsMouse ? 1 : 0
            }

            Image {
                id: tabIcon
                objectName: "tabIcon"
                x: 6
                y: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                width: height
                asynchronous: true
                // The site's "/favicon.ico"; a site without one shows none, silently.
                source: tabItem.tab && tabItem.tab.tabIcon !== ""
                        ? "image://zusiteicon/" + tabItem.tab.tabIcon : ""
            }

            Text {
                id: tabName
                objectName: "tabName"
                anchors.left: tabIcon.right
                anchors.leftMargin: 4
                anchors.right: closeButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                elide: Text.ElideRight
                font.family: "微软雅黑"
                color: tabItem.current ? "black" : "white"
                // A page's title is text, never markup (it could name remote images).
                textFormat: Text.PlainText
                text: tabItem.tab ? tabItem.tab.tabName : ""
            }

            MouseArea {
                id: tabMouseArea
                objectName: "tabMouseArea"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.MiddleButton | Qt.RightButton
                onClicked: {
                    if (!tabItem.tab)
                        return;
                    if (mouse.button === Qt.LeftButton) {
                        tabItem.tab.qml_Click();
                    } else if (mouse.button === Qt.MiddleButton) {
                        tabItem.tab.qml_ClickClose();
                    } else if (mouse.button === Qt.RightButton) {
                        zuscTabBar.__menuTab = tabItem.tab;
                        tabMenu.popup();
                    }
                }
                onDoubleClicked: {
                    if (tabItem.tab && mouse.button === Qt.LeftButton)
                        tabItem.tab.qml_DoubleClick();
                }
            }

            ZuSC_Button {
                id: closeButton
                objectName: "tabCloseButton"
                onlyElement: true
                width: 12
                height: 11
                anchors.right: parent.right
                anchors.rightMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                visible: tabItem.tab !== null && tabItem.tab.isShowClose
                button_UseImage: true
                button_Image: "../../QML/zuimages/tab_close_normal.png"
                button_HoverImage: "../../QML/zuimages/tab_close_hover.png"
                button_PressImage: "../../QML/zuimages/tab_close_press.png"
                onClicked: {
                    if (tabItem.tab)
                        tabItem.tab.qml_ClickClose();
                }
            }
        }
    }

    Menu {
        id: tabMenu
        objectName: "tabMenu"
        MenuItem { objectName: "menuClose"; text: "关闭"; onTriggered: zuscTabBar.__menuAction("qml_ClickClose") }
        MenuItem { objectName: "menuCloseOthers"; text: "关闭其他页面"; onTriggered: zuscTabBar.__menuAction("qml_ClickCloseOthers") }
        MenuItem { objectName: "menuCloseLeft"; text: "关闭左边的所有页面"; onTriggered: zuscTabBar.__menuAction("qml_ClickCloseLeft") }
        MenuItem { objectName: "menuCloseRight"; text: "关闭右边的所有页面"; onTriggered: zuscTabBar.__menuAction("qml_ClickCloseRight") }
        MenuSeparator {}
        MenuItem { objectName: "menuFavorite"; text: "添加到收藏夹..."; onTriggered: zuscTabBar.__menuAction("qml_ClickFavorite") }
        MenuSeparator {}
        MenuItem { objectName: "menuCopy"; text: "复制标签"; onTriggered: zuscTabBar.__menuAction("qml_ClickCopy") }
        MenuSeparator {}
        MenuItem { objectName: "menuRefresh"; text: "刷新"; onTriggered: zuscTabBar.__menuAction("qml_ClickRefresh") }
    }
}
