import QtQuick 2.2

// Text label on a rounded background.
ZuSC_Object {
    id: zuscText

    property alias text_Background: textBackground
    property alias text_Text: textText

    controlKey: ZuSCControlCore.createControlKey(controlKind_Text, controlName)

    Rectangle {
        id: textBackground
        anchors.fill: parent
        color: "blue"
        radius: 10
    }

    Text {
        id: textText
        anchors.fill: parent
        clip: true
        font.family: "微软雅黑"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
