import QtQuick 2.2
import QtQuick.Controls 1.2

// The question asked when the user double-clicks a tab. Host: ZuParentWidget
// (ZuBDoubleClicked).
Rectangle {
    id: root
    width: ZuParentWidget.ZU_Width
    height: ZuParentWidget.ZU_Height
    color: "white"

    Text {
        id: question
        x: 25
        y: 50
        font.bold: true
        font.pointSize: 12
        color: "#444444"
        text: "您双击了标签，是否想关闭此标签？"
    }

    CheckBox {
        id: rememberBox
        objectName: "rememberBox"
        x: question.x
        anchors.top: question.bottom
        anchors.topMargin: 30
        text: "记住我的选择"
        checked: false
        onCheckedChanged: ZuParentWidget.setIsRemember(checked)
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 20
        layoutDirection: Qt.RightToLeft

        Repeater {
            // Right to left: "否" at the right, "是" to its left.
            model: [{ name: "noButton", caption: "否" }, { name: "yesButton", caption: "是" }]
            Rectangle {
                objectName: modelData.name
                width: 54
                height: 24
                color: area.containsMouse ? "#b5e2fa" : "#eeeeee"
                Text {
                    anchors.centerIn: parent
                    text: modelData.caption
                }
                MouseArea {
                    id: area
                    objectName: modelData.name + "Area"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (modelData.name === "yesButton")
                            ZuParentWidget.yesClicked()
                        else
                            ZuParentWidget.noClicked()
                    }
                }
            }
        }
    }
}
