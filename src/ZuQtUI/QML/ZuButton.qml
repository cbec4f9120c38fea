import QtQuick 2.2

// The shared button: a half transparent background (more opaque under the pointer), a picture
// that can shake when clicked, and a white caption.
Item {
    id: zuButton

    property url button_Souce: ""
    property real button_Opacity: 1
    property string button_Text: ""
    property font button_Font: Qt.font({ family: "微软雅黑" })
    property color button_Back: "#050BFB"
    property bool button_bShake: false

    signal clicked()
    signal entered()
    signal exited()

    Rectangle {
        id: buttonBack
        anchors.fill: parent
        anchors.margins: 1
        color: zuButton.button_Back
        opacity: buttonMouseArea.containsMouse ? 0.8 : 0.5
    }

    Flipable {
        id: buttonFlipable
        anchors.fill: parent

        front: Image {
            anchors.fill: parent
            source: zuButton.button_Souce
            opacity: zuButton.button_Opacity
            smooth: true
            asynchronous: true
        }

        transform: Rotation {
            id: shakeRotation
            origin.x: buttonFlipable.width / 2
            origin.y: buttonFlipable.height / 2
            axis { x: 1; y: 0; z: 0 }
            angle: 0
        }
    }

    Text {
        id: buttonText
        objectName: "buttonText"
        anchors.centerIn: parent
        text: zuButton.button_Text
        font: zuButton.button_Font
        color: "white"
    }

    SequentialAnimation {
        id: shakeAnimation
        NumberAnimation { target: shakeRotation; property: "angle"; to: -35; duration: 125; easing.type: Easing.Linear }
        NumberAnimation {
            target: shakeRotation; property: "angle"; to: 0; duration: 2500
            easing.type: Easing.OutElastic; easing.amplitude: 2; easing.period: 0.3
        }
    }

    MouseArea {
        id: buttonMouseArea
        objectName: "buttonMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onEntered: zuButton.entered()
        onExited: zuButton.exited()
        onClicked: {
            if (zuButton.button_bShake)
                shakeAnimation.restart();
            zuButton.clicked();
        }
    }
}
