import QtQuick 2.2
import QtQuick.Controls 1.2

// Text field whose text lives in the control. Every change is reported with qml_SetText; Return
// reports the text followed by a line break, which a line editor turns into returnClicked().
ZuSC_Object {
    id: zuscEdit

    property bool edit_LineEdit: false
    property alias edit_Text: editField

    clip: true
    controlKey: ZuSCControlCore.createControlKey(controlKind_Edit, controlName)

    function __report(text) {
        if (controlKey === 0 || !zuscControl)
            return;
        zuscControl.qml_SetWidth(zuscEdit.width);
        zuscControl.qml_SetText(text, zuscEdit.edit_LineEdit);
    }

    TextField {
        id: editField
        objectName: "editField"
        anchors.fill: parent
        activeFocusOnPress: false
        font.family: "微软雅黑"
        text: zuscEdit.zuscControl ? zuscEdit.zuscControl.text : ""
        onTextChanged: zuscEdit.__report(text)
        onAccepted: zuscEdit.__report(text + "\n")
        onActiveFocusChanged: {
            if (!activeFocus)
                focusArea.visible = true;
        }
    }

    // The first click focuses the field and selects its text; later clicks reach the field.
    MouseArea {
        id: focusArea
        objectName: "editFocusArea"
        anchors.fill: parent
        onClicked: {
            if (editField.activeFocus) {
                editField.focus = false;
                return;
            }
            editField.forceActiveFocus();
            editField.selectAll();
            focusArea.visible = false;
        }
    }
}
