import QtQuick 2.2

// A round button: yellow and half transparent; blue while the pointer is over it, purple while
// it is lit.
Rectangle {
    id: dotButton

    property string btnName: ""
    property bool isLight: false

    signal clicked()

    radius: width
    color: "yellow"
    border.color: "black"
    border.width: 1
    opacity: 0.5

    Text {
        anchors.centerIn: parent
        text: dotButton.btnName
        font.family: "微软雅黑"
    }

    MouseArea {
        id: dotMouseArea
        objectName: "dotMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: dotButton.clicked()
    }

    states: [
        State {
            name: "hover"
            when: dotMouseArea.containsMouse
            PropertyChanges { target: dotButton; color: "blue"; opacity: 1 }
        },
        State {
            name: "light"
            when: dotButton.isLight
            PropertyChanges { target: dotButton; color: "purple"; opacity: 1 }
        }
    ]

    transitions: Transition {
        ColorAnimation { duration: 400 }
    }
}
