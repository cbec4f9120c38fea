import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

// Chooser of the guide configurations: a caption above a styled drop-down of their titles.
ZuSC_Object {
    id: zuscWebConfigList

    controlKey: ZuSCControlCore.createControlKey(controlKind_WebConfigList, controlName)

    Rectangle {
        anchors.fill: parent
        color: "#484848"

        Rectangle {
            id: captionHalf
            width: parent.width
            height: parent.height / 2
            color: "transparent"
            border.width: 1
            border.color: "white"
            Text {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                verticalAlignment: Text.AlignVCenter
                font.family: "微软雅黑"
                font.pixelSize: 16
                color: "white"
                text: "去哪儿买:"
            }
        }

        Rectangle {
            anchors.top: captionHalf.bottom
            width: parent.width
            height: parent.height / 2
            color: "transparent"
            border.width: 1
            border.color: "white"

            ComboBox {
                id: configComboBox
                objectName: "configComboBox"
                anchors.fill: parent
                anchors.margins: 1
                textRole: "title"
                model: zuscWebConfigList.zuscControl ? zuscWebConfigList.zuscControl.configList : []
                onCurrentIndexChanged: {
                    if (zuscWebConfigList.zuscControl)
                        zuscWebConfigList.zuscControl.configHasChanged(currentIndex);
                }
                style: ComboBoxStyle {
                    background: Rectangle {
                        color: "#484848"
                        border.width: 1
                        border.color: "white"
                        Image {
                            anchors.right: parent.right
                            anchors.rightMargin: 2
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20
                            fillMode: Image.PreserveAspectFit
                            source: "../../QML/zuimages/downImage.png"
                        }
                    }
                    label: Text {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: "微软雅黑"
                        font.pixelSize: 16
                        color: "white"
                        text: control.currentText
                    }
                }
            }
        }
    }
}
