import QtQuick 2.2

// Picture of the control's imagePath; a click asks the program to show it.
ZuSC_Object {
    id: zuscImage

    controlKey: ZuSCControlCore.createControlKey(controlKind_Image, controlName)

    Image {
        id: image
        objectName: "image"
        anchors.fill: parent
        source: zuscImage.controlKey !== 0 && zuscImage.zuscControl ? zuscImage.zuscControl.imagePath : ""
    }

    MouseArea {
        objectName: "imageMouseArea"
        anchors.fill: parent
        onClicked: {
            if (zuscImage.zuscControl)
                zuscImage.zuscControl.browserThisImage();
        }
    }
}
