import QtQuick 2.2
import QtQuick.Controls 1.2

// The menu of the logo button: the product's logo and title, and the entry "Internet选项".
// Host: ZuParentWidget (ZuBrowIcoMenu).
Rectangle {
    id: root
    width: ZuParentWidget.ZU_Width
    height: ZuParentWidget.ZU_Height
    color: "white"

    Rectangle {
        id: header
        width: parent.width
        height: 60
        color: "#303030"

        Image {
            id: logo
            objectName: "menuLogo"
            x: 5
            y: 5
            width: 50
            height: 50
            source: "qrc:///ZuQtUI/QML/zuimages/logo.png"
            MouseArea {
                objectName: "menuLogoArea"
                anchors.fill: parent
                onClicked: ZuParentWidget.menuExit()
            }
        }
        Text {
            anchors.left: logo.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.bold: true
            font.pointSize: 15
            style: Text.Outline
            styleColor: "#202020"
            textFormat: Text.PlainText
            text: ZuParentWidget.productTitle
        }
    }

    Item {
        anchors.top: header.bottom
        width: parent.width
        height: parent.height - header.height

        CheckBox {
            id: box
            x: 10
            anchors.verticalCenter: entry.verticalCenter
        }
        ListView {
            id: entry
            objectName: "menuList"
            anchors.left: box.right
            anchors.leftMargin: 5
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 30
            interactive: false
            model: ["Internet选项"]
            delegate: Rectangle {
                objectName: "menuEntry"
                width: entry.width
                height: 30
                color: entryArea.containsMouse ? "#faa012" : "white"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 5
                    font.bold: true
                    color: "#555555"
                    text: modelData
                }
                MouseArea {
                    id: entryArea
                    objectName: "menuEntryArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: ZuParentWidget.testClicked()
                }
            }
        }
    }
}
