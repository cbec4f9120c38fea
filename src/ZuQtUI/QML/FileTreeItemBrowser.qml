import QtQuick 2.2

// A blue page whose click calls the view's testClicked; nothing in the library loads it.
Rectangle {
    width: ZU_QuickWidget.ZU_Width
    height: ZU_QuickWidget.ZU_Height
    color: "blue"

    MouseArea {
        anchors.fill: parent
        onClicked: ZU_QuickWidget.testClicked()
    }
}
