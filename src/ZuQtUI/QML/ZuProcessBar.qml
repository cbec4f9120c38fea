import QtQuick 2.2

// A progress bar: `process` from 0 to 1 of it is filled.
Item {
    id: processBar

    property real process: 0

    Rectangle {
        anchors.fill: parent
        color: "blue"
        opacity: 0.4
        border.color: "black"
        border.width: 1
        radius: 3
    }

    Rectangle {
        objectName: "processFill"
        x: 1
        width: Math.max(0, processBar.process * processBar.width - 1)
        height: processBar.height - 1
        color: "yellow"
        opacity: 0.8
        radius: 3
    }
}
