import QtQuick 2.2

// Push button: three pictures (normal, hover, press) or a caption on a coloured background.
// With onlyElement set it makes no control and only raises its QML signals.
ZuSC_Object {
    id: zuscButton

    property string button_Image: ""
    property string button_HoverImage: ""
    property string button_PressImage: ""
    property bool button_UseImage: false
    property alias button_Text: buttonText
    property alias button_Background: buttonBackground
    property alias button_Mark: buttonMark

    signal clicked()
    signal entered()
    signal exited()

    controlKey: onlyElement ? 0 : ZuSCControlCore.createControlKey(controlKind_Button, controlName)

    // 0 normal, 1 under the mouse, 2 pressed (until the mouse leaves).
    property int __mouseState: 0

    function __picture() {
        if (__mouseState === 2 && button_PressImage !== "")
            return button_PressImage;
        if (__mouseState >= 1 && button_HoverImage !== "")
            return button_HoverImage;
        return button_Image;
    }

    Rectangle {
        id: buttonBackground
        anchors.fill: parent
        anchors.margins: 1
        color: "#050BFB"
        opacity: 1
        visible: !zuscButton.button_UseImage
    }

    Rectangle {
        id: buttonMark
        anchors.fill: parent
        color: "#DADADA"
        opacity: 0
    }

    Image {
        id: buttonImage
        objectName: "buttonImage"
        anchors.fill: parent
        smooth: true
        source: zuscButton.button_UseImage ? zuscButton.__picture() : zuscButton.button_Image
    }

    Text {
        id: buttonText
        anchors.centerIn: parent
        color: "white"
        font.family: "微软雅黑"
        visible: !zuscButton.button_UseImage
    }

    MouseArea {
        id: buttonMouseArea
        objectName: "buttonMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onPressed: zuscButton.__mouseState = 2
        onEntered: {
            zuscButton.entered();
            zuscButton.__mouseState = 1;
            if (!zuscButton.button_UseImage)
                buttonMark.opacity = 1;
        }
        onExited: {
            zuscButton.exited();
            zuscButton.__mouseState = 0;
            if (!zuscButton.button_UseImage)
                buttonMark.opacity = 0;
        }
        onClicked: {
            zuscButton.clicked();
            if (!zuscButton.onlyElement && zuscButton.zuscControl)
                zuscButton.zuscControl.qml_Clicked();
        }
    }
}
