import QtQuick 2.2
import QtQuick.Controls 1.2

// Two fold-out panels of the form sheet: a word translator and a currency converter. The
// buttons hand the text and the two chosen indices to the control; the program's answers come
// back through newWord and destAmount.
ZuSC_Object {
    id: zuscWebTool

    property string tool_BrandName: "Zu"
    property bool transOpened: false
    property bool transShown: false
    property bool currencyOpened: false

    controlKey: ZuSCControlCore.createControlKey(controlKind_WebTransTool, controlName)

    Column {
        anchors.fill: parent

        // Translator
        Item {
            id: transBar
            objectName: "transBar"
            width: parent.width
            height: 30
            opacity: transBarArea.containsMouse ? 0.8 : 1
            Image {
                anchors.fill: parent
                source: "../../QML/zuimages/webBackground.png"
            }
            Text {
                anchors.centerIn: parent
                font.family: "微软雅黑"
                font.pixelSize: 18
                color: "white"
                text: zuscWebTool.tool_BrandName + "翻译"
            }
            MouseArea {
                id: transBarArea
                objectName: "transBarArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    zuscWebTool.transOpened = !zuscWebTool.transOpened;
                    zuscWebTool.transShown = false;
                }
            }
        }

        Rectangle {
            id: transBody
            objectName: "transBody"
            width: parent.width
            height: zuscWebTool.transOpened ? 130 : 0
            color: "#656565"
            clip: true
            Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            ZuSC_WebToolLabel {
                id: srcWordLabel
                x: 5; y: 3
                text: zuscWebTool.transOpened ? "源语言：" : ""
            }
            ComboBox {
                id: srcWordKinds
                objectName: "srcWordKinds"
                anchors.left: srcWordLabel.right
                anchors.leftMargin: 5
                y: 3; width: 100; height: 22
                model: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.oldWordKinds : []
            }
            ZuSC_WebToolLabel {
                id: destWordLabel
                x: 5; y: 28
                text: zuscWebTool.transOpened ? "目标语言：" : ""
            }
            ComboBox {
                id: destWordKinds
                objectName: "destWordKinds"
                anchors.left: destWordLabel.right
                anchors.leftMargin: 5
                y: 28; width: 100; height: 22
                model: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.newWordKinds : []
            }

            TextField {
                id: srcWord
                objectName: "srcWord"
                x: 5
                y: zuscWebTool.transShown ? 5 : 55
                width: transBody.width * 0.6
                height: 25
                font.family: "微软雅黑"
                text: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.oldWord : ""
                Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
            ZuSC_WebToolButton {
                objectName: "transButton"
                anchors.left: srcWord.right
                anchors.leftMargin: 5
                anchors.verticalCenter: srcWord.verticalCenter
                text: zuscWebTool.transOpened ? "翻译" : ""
                onClicked: {
                    if (zuscWebTool.zuscControl)
                        zuscWebTool.zuscControl.transBegin(srcWord.text, srcWordKinds.currentIndex,
                                                           destWordKinds.currentIndex);
                    zuscWebTool.transShown = true;
                }
            }
            TextArea {
                id: newWord
                objectName: "newWord"
                x: 5
                anchors.top: srcWord.bottom
                anchors.topMargin: 5
                width: transBody.width - 10
                height: zuscWebTool.transShown ? transBody.height / 2 : 35
                readOnly: true
                wrapMode: TextEdit.Wrap
                font.family: "微软雅黑"
                text: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.newWord : ""
                Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
        }

        // Currency converter
        Item {
            id: currencyBar
            objectName: "currencyBar"
            width: parent.width
            height: 30
            opacity: currencyBarArea.containsMouse ? 0.8 : 1
            Image {
                anchors.fill: parent
                source: "../../QML/zuimages/webBackground.png"
            }
            Text {
                anchors.centerIn: parent
                font.family: "微软雅黑"
                font.pixelSize: 18
                color: "white"
                text: "汇率转换"
            }
            MouseArea {
                id: currencyBarArea
                objectName: "currencyBarArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: zuscWebTool.currencyOpened = !zuscWebTool.currencyOpened
            }
        }

        Rectangle {
            id: currencyBody
            objectName: "currencyBody"
            width: parent.width
            height: zuscWebTool.currencyOpened ? 130 : 0
            color: "#656565"
            clip: true
            Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            Column {
                x: 5
                y: 5
                spacing: 5
                Row {
                    spacing: 5
                    ZuSC_WebToolLabel { text: zuscWebTool.currencyOpened ? "持有货币：" : "" }
                    ComboBox {
                        id: srcMoneyKinds
                        objectName: "srcMoneyKinds"
                        width: 100; height: 25
                        model: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.srcMoneyKinds : []
                    }
                }
                Row {
                    spacing: 5
                    ZuSC_WebToolLabel { text: zuscWebTool.currencyOpened ? "目标货币：" : "" }
                    ComboBox {
                        id: destMoneyKinds
                        objectName: "destMoneyKinds"
                        width: 100; height: 25
                        model: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.destMoneyKinds : []
                    }
                }
                Row {
                    spacing: 5
                    ZuSC_WebToolLabel { text: zuscWebTool.currencyOpened ? "兑换金额：" : "" }
                    TextField {
                        id: srcAmount
                        objectName: "srcAmount"
                        width: currencyBody.width - 150; height: 25
                        font.family: "微软雅黑"
                        text: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.srcAmount : ""
                    }
                    ZuSC_WebToolButton {
                        objectName: "currencyButton"
                        text: zuscWebTool.currencyOpened ? "兑换" : ""
                        onClicked: {
                            if (zuscWebTool.zuscControl)
                                zuscWebTool.zuscControl.currencyBegin(srcAmount.text, srcMoneyKinds.currentIndex,
                                                                      destMoneyKinds.currentIndex);
                        }
                    }
                }
                Row {
                    spacing: 5
                    ZuSC_WebToolLabel { text: zuscWebTool.currencyOpened ? "兑换结果：" : "" }
                    TextField {
                        id: destAmount
                        objectName: "destAmount"
                        width: currencyBody.width - 150; height: 25
                        readOnly: true
                        font.family: "微软雅黑"
                        text: zuscWebTool.zuscControl ? zuscWebTool.zuscControl.destAmount : ""
                    }
                }
            }
        }
    }
}
