import QtQuick 2.2

// A horizontal list of pictures, each as large as the list, that snaps one picture at a time and
// moves to a new current picture over 500 ms. The model's objects give their picture as `path`.
Item {
    id: imageList

    property alias model: list.model
    property alias currentIndex: list.currentIndex
    property alias list: list

    ListView {
        id: list
        objectName: "imageListView"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 500
        clip: true

        delegate: Image {
            objectName: "pageImage"
            width: list.width
            height: list.height
            source: modelData ? modelData.path : ""
        }
    }
}
