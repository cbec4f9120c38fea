import QtQuick 2.2

// A row of buttons, one per command of the model (objects with a `name`). A click stores the
// button's index in obj_Index and emits btnClicked, so the page takes the command at obj_Index.
Item {
    id: cmdButtonList

    property int button_Width: 80
    property int button_Height: 20
    property alias model: list.model
    property int obj_Index: -1

    signal btnClicked()
    signal entered()
    signal exited()

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        snapMode: ListView.SnapOneItem
        clip: true

        delegate: ZuButton {
            objectName: "cmdButton" + index
            width: cmdButtonList.button_Width
            height: cmdButtonList.button_Height
            button_Text: modelData ? modelData.name : ""
            onEntered: cmdButtonList.entered()
            onExited: cmdButtonList.exited()
            onClicked: {
                cmdButtonList.obj_Index = index;
                cmdButtonList.btnClicked();
            }
        }
    }
}
