import QtQuick 2.2

// A switch: the caption of its state on the left half, a pill with a knob on the right half
// (green with the knob to the right when on). A click turns it over and emits choseChanged.
Item {
    id: choseBox

    property bool isChoosed: false
    property string choseText: ""
    property string unChoseText: ""

    signal choseChanged()

    Text {
        objectName: "choseCaption"
        width: parent.width / 2
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: "微软雅黑"
        text: choseBox.isChoosed ? choseBox.choseText : choseBox.unChoseText
    }

    Rectangle {
        id: pill
        objectName: "chosePill"
        x: parent.width / 2
        width: parent.width / 2
        height: parent.height
        radius: 150
        border.width: 2
        border.color: choseBox.isChoosed ? "#4BD763" : "#D4D4D4"
        color: choseBox.isChoosed ? "#4BD763" : "white"

        Rectangle {
            objectName: "choseKnob"
            y: 1
            height: pill.height - 2
            width: pill.width * 0.6 - 3
            x: choseBox.isChoosed ? pill.width * 0.4 + 2 : 1
            radius: 150
            color: "white"
            border.width: choseBox.isChoosed ? 0 : 2
            border.color: "#D4D4D4"
        }
    }

    MouseArea {
        objectName: "choseMouseArea"
        anchors.fill: parent
        onClicked: {
            choseBox.isChoosed = !choseBox.isChoosed;
            choseBox.choseChanged();
        }
    }
}
