import QtQuick 2.2

// A tool tip box: show_Tip on a light green background.
Item {
    id: tips

    property string show_Tip: ""

    Rectangle {
        anchors.fill: parent
        color: "lightgreen"
        opacity: 0.9
        radius: 5
    }

    Text {
        anchors.fill: parent
        text: tips.show_Tip
        font.pixelSize: 16
        font.family: "微软雅黑"
        wrapMode: Text.WrapAnywhere
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
