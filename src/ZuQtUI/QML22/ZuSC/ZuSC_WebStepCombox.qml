import QtQuick 2.2
import QtQuick.Controls 1.2

// Chooser over entries that have a "title" role.
Item {
    width: 100
    height: 25

    property alias combox_model: stepCombox.model
    property alias combox_currentext: stepCombox.currentText

    ComboBox {
        id: stepCombox
        anchors.fill: parent
        textRole: "title"
    }
}
