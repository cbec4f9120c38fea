import QtQuick 2.2

// A row of dots, one per model entry; the dot of currentIndex is lit, a click on a dot makes it
// the current one.
Item {
    id: dotList

    property int controlSize: 20
    property int controlSpace: 5
    property int currentIndex: 0
    property alias model: list.model
    property alias list: list

    width: (controlSize + controlSpace) * list.count
    height: controlSize

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        spacing: dotList.controlSpace

        delegate: ZuDotButton {
            objectName: "dot" + index
            width: dotList.controlSize
            height: dotList.controlSize
            isLight: index === dotList.currentIndex
            onClicked: dotList.currentIndex = index
        }
    }
}
