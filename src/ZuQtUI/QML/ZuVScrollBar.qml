import QtQuick 2.2

// The vertical scroll bar over a Flickable (see ZuScrollBarCore.qml); it emits contentYChanged
// whenever it moves the content.
ZuScrollBarCore {
    id: vScrollBar

    property alias flickableItem_ItemHeight: vScrollBar.itemStep
    property alias mouse_Y: vScrollBar.pressPos
    property alias contentY_Step: vScrollBar.step

    signal contentYChanged()

    vertical: true
    backImage: "zuimages/upImage.png"
    forwardImage: "zuimages/downImage.png"
    backLightImage: "zuimages/upLightImage.png"
    forwardLightImage: "zuimages/downLightImage.png"
    onMoved: contentYChanged()
}
