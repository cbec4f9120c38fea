import QtQuick 2.2
import QtQuick.Controls 1.2

// Two-column grid, earlier form: a header with the control's two captions, then one row of 30
// pixels per attribute item with its title and its value as a text or password field, both
// columns of equal width. Rows show no drop-down and no button.
ZuSC_Object {
    id: zuscAttributeTable

    property real attribute_ContentHeight: attributeListView.contentHeight
    property int attribute_ItemHeight: 30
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
                width: attributeHeader.width / 2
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

                Rectangle {
                    id: titleCell
                    width: attributeRow.width / 2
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
                    width: attributeRow.width / 2
                    height: attributeRow.height
                    border.width: 1
                    border.color: zuscAttributeTable.borderColor

                    TextField {
                        objectName: "valueField"
                        anchors.fill: parent
                        font.family: "微软雅黑"
                        readOnly: attributeRow.item !== null && attributeRow.item.qml_IsReadOnly()
                        echoMode: attributeRow.item !== null && attributeRow.item.qml_IsEncryption()
                                  ? TextInput.Password : TextInput.Normal
                        Component.onCompleted: {
                            if (attributeRow.item)
                                text = attributeRow.item.qml_GetItemText();
                        }
                        onTextChanged: {
                            if (attributeRow.item)
                                attributeRow.item.qml_SetItemText(text);
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: "lightblue"
                        opacity: 0.5
                        visible: rowHover.containsMouse && attributeRow.item !== null
                                 && !attributeRow.item.qml_IsReadOnly()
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
