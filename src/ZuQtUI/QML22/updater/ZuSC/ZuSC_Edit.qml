import QtQuick 2.2

// Text edit whose text lives in the control, earlier form: a plain multi-line edit on white.
// Every change is reported with qml_SetText.
ZuSC_Object {
    id: zuscEdit

    property bool edit_LineEdit: false
    property alias edit_Text: editField

    clip: true
    controlKey: ZuSCControlCore.createControlKey(controlKind_Edit, controlName)

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    TextEdit {
        id: editField
        objectName: "editField"
        anchors.fill: parent
        anchors.margins: 2
        font.family: "微软雅黑"
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        text: zuscEdit.zuscControl ? zuscEdit.zuscControl.text : ""
        onTextChanged: {
            if (zuscEdit.controlKey === 0 || !zuscEdit.zuscControl)
                return;
            zuscEdit.zuscControl.qml_SetWidth(zuscEdit.width);
            zuscEdit.zuscControl.qml_SetText(text, zuscEdit.edit_LineEdit);
        }
    }
}
