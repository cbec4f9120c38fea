import QtQuick 2.2
import QtQuick.Controls 1.2

// Drop-down of an attribute row. comboBoxCurrentTextChanged follows every change of the shown
// text, also those the combo box makes itself when it is filled; comboBoxChosen only the
// user's choices.
Item {
    id: attributeComboBox

    property alias comboBox_model: comboBox.model
    property alias comboBox_index: comboBox.currentIndex
    property alias comboBox_visible: comboBox.visible
    property string comboBox_currentText: comboBox.currentText

    signal comboBoxCurrentTextChanged()
    signal comboBoxChosen()

    ComboBox {
        id: comboBox
        objectName: "attributeComboBox"
        anchors.fill: parent
        onCurrentTextChanged: {
            attributeComboBox.comboBox_currentText = currentText;
            attributeComboBox.comboBoxCurrentTextChanged();
        }
        onActivated: {
            attributeComboBox.comboBox_currentText = currentText;
            attributeComboBox.comboBoxChosen();
        }
    }
}
