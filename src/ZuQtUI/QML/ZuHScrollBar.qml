import QtQuick 2.2

// The horizontal scroll bar over a Flickable (see ZuScrollBarCore.qml).
ZuScrollBarCore {
    id: hScrollBar

    property alias flickableItem_ItemWidth: hScrollBar.itemStep
    property alias mouse_X: hScrollBar.pressPos
    property alias contentX_Step: hScrollBar.step

    vertical: false
    backImage: "zuimages/leftImage.png"
    forwardImage: "zuimages/rightImage.png"
    backLightImage: "zuimages/leftLightImage.png"
    forwardLightImage: "zuimages/rightLightImage.png"
}
