import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

// Two-column grid: a header with the control's two captions, then one row per attribute item
// with its title and its value as a text field, a password field or a drop-down, and an
// optional button that asks the program for a new value.
ZuSC_Object {
    id: zuscAttributeTable

    property real attribute_ContentHeight: attributeListView.contentHeight
    property int attribute_ItemHeight: height === 0 ? 0 : 30
    property int attribute_TitleHeight: height === 0 ? 0 : 30
    property color borderColor: "#4883E5"

    controlKey: ZuSCControlCore.createControlKey(controlKind_AttributeTable, controlName)

    Row {
        id: attributeHeader
        objectName: "attributeHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        height: zuscAttributeTable.attribute_TitleHeight
        visible: height > 0

        Repeater {
            model: 2
            Rectangle {
                width: attributeHeader.width * (index === 0 ? 0.4 : 0.6)
                height: attributeHeader.height
                color: "#528dd1"
                border.width: 1
                border.color: zuscAttributeTable.borderColor
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "微软雅黑"
                    font.bold: true
                    color: "white"
                    text: !zuscAttributeTable.zuscControl ? ""
                          : index === 0 ? zuscAttributeTable.zuscControl.attributeTitle
                                        : zuscAttributeTable.zuscControl.attributeValueTitle
                }
            }
        }
    }

    ScrollView {
        anchors.top: attributeHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

        ListView {
            id: attributeListView
            objectName: "attributeListView"
            model: zuscAttributeTable.zuscControl ? zuscAttributeTable.zuscControl.attributeList : []

            delegate: Item {
                id: attributeRow
                objectName: "attributeRow_" + index
                width: attributeListView.width
                height: zuscAttributeTable.attribute_ItemHeight
                clip: true

                property QtObject item: modelData
                readonly property bool isCombox: item !== null && item.qml_IsCombox()
                readonly property bool needBtn: item !== null && item.qml_IsNeedBtn()
                readonly property real buttonWidth: needBtn ? width * 0.2 : 0

                Rectangle {
                    id: titleCell
                    width: attributeRow.width * 0.4
                    height: attributeRow.height
                    color: "#99D9EA"
                    border.width: 1
                    border.color: zuscAttributeTable.borderColor
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        clip: true
                        font.family: "微软雅黑"
                        color: "#444444"
                        text: attributeRow.item ? attributeRow.item.qml_GetItemTitle() : ""
                    }
                }

                Rectangle {
                    id: valueCell
                    x: titleCell.width
                    width: attributeRow.width * 0.6
                    height: attributeRow.height
                    border.width: 1
                    border.color: zuscAttributeTable.borderColor

                    TextField {
                        id: valueField
                        objectName: "valueField"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: valueCell.width - attributeRow.buttonWidth
                        height: valueCell.height
                        font.family: "微软雅黑"
                        visible: !attributeRow.isCombox
                        readOnly: attributeRow.item !== null && attributeRow.item.qml_IsReadOnly()
                        echoMode: attributeRow.item !== null && attributeRow.item.qml_IsEncryption()
                                  ? TextInput.Password : TextInput.Normal
                        placeholderText: attributeRow.item ? attributeRow.item.qml_GetPlaceholderText() : ""
                        Component.onCompleted: {
                            if (attributeRow.item)
                                text = attributeRow.item.qml_GetItemText();
                        }
                        onTextChanged: {
                            if (attributeRow.item)
                                attributeRow.item.qml_SetItemText(text);
                        }
                        // What the program sets anew shows at once.
                        Connections {
                            target: attributeRow.item
                            function onItemTextChanged() {
                                if (valueField.text !== attributeRow.item.qml_GetItemText())
                                    valueField.text = attributeRow.item.qml_GetItemText();
                            }
                            function onPlaceholderTextChanged() {
                                valueField.placeholderText = attributeRow.item.qml_GetPlaceholderText();
                            }
                        }
                    }

                    ZuSC_AttributeTable_ComboBox {
                        id: valueComboBox
                        objectName: "valueComboBox"
                        anchors.fill: valueField
                        visible: attributeRow.isCombox
                        Component.onCompleted: {
                            if (!attributeRow.isCombox)
                                return;
                            comboBox_model = attributeRow.item.comboxItems;
                            comboBox_index = attributeRow.item.comboxItems.indexOf(attributeRow.item.qml_GetItemText());
                        }
                        // Only the user's choice is stored: the combo box moves to its first
                        // entry by itself when the value is none of its entries.
                        onComboBoxChosen: {
                            if (attributeRow.item)
                                attributeRow.item.qml_SetItemText(comboBox_currentText);
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: "lightblue"
                        opacity: 0.5
                        visible: rowHover.containsMouse && attributeRow.item !== null
                                 && !attributeRow.item.qml_IsReadOnly()
                    }

                    Rectangle {
                        id: valueButton
                        objectName: "valueButton"
                        anchors.right: parent.right
                        width: attributeRow.buttonWidth
                        height: parent.height
                        visible: attributeRow.needBtn
                        color: valueButtonArea.pressed ? "#000000"
                               : valueButtonArea.containsMouse ? "#b5e2fa" : "#bfbfbf"
                        Text {
                            anchors.centerIn: parent
                            font.family: "微软雅黑"
                            color: "white"
                            text: attributeRow.needBtn ? attributeRow.item.qml_GetBtnTitle() : ""
                        }
                        MouseArea {
                            id: valueButtonArea
                            objectName: "valueButtonArea"
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                if (!attributeRow.item)
                                    return;
                                valueField.visible = true;
                                valueField.text = attributeRow.item.qml_OnBtnClicked();
                            }
                        }
                    }
                }

                MouseArea {
                    id: rowHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
            }
        }
    }
}
