import QtQuick 2.2

// 50 px button of the word and currency tool.
Rectangle {
    id: toolButton

    property alias text: caption.text
    signal clicked()

    width: 50
    height: 25
    color: buttonArea.pressed ? "#b5e2fa" : buttonArea.containsMouse ? "#808080" : "#505050"

    Text {
        id: caption
        anchors.centerIn: parent
        font.family: "微软雅黑"
        color: "white"
    }

    MouseArea {
        id: buttonArea
        objectName: "toolButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: toolButton.clicked()
    }
}
