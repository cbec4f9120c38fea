import QtQuick 2.2

// Placeholder that keeps a widget of the program on this item's rectangle, less the margins.
ZuSC_Object {
    id: zuscContainer

    property int container_Margins: 1
    property alias container_BackColor: containerBackground.color

    controlKey: ZuSCControlCore.createControlKey(controlKind_Container, controlName)

    function __resize() {
        if (!zuscControl)
            return;
        zuscControl.qml_Resize(x + container_Margins, y + container_Margins,
                               width - 2 * container_Margins, height - 2 * container_Margins);
    }

    onXChanged: __resize()
    onYChanged: __resize()
    onWidthChanged: __resize()
    onHeightChanged: __resize()
    onZuscControlChanged: __resize()

    Rectangle {
        id: containerBackground
        anchors.fill: parent
    }
}
