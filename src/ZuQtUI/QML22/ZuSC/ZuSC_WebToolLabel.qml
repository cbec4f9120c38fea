import QtQuick 2.2

// Caption of a row of the word and currency tool.
Text {
    width: 70
    height: 25
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.family: "宋体"
    font.pixelSize: 13
    color: "white"
}
