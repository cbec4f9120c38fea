import QtQuick 2.2
import QtQuick.Controls 1.2

// A guide as a column of titled sections; a click on a section's bar opens or closes it.
ZuSC_Object {
    id: zuscWebBigStepList

    controlKey: ZuSCControlCore.createControlKey(controlKind_WebBigStepList, controlName)

    ScrollView {
        anchors.fill: parent
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

        ListView {
            id: bigStepListView
            objectName: "bigStepListView"
            cacheBuffer: 88888
            model: zuscWebBigStepList.zuscControl ? zuscWebBigStepList.zuscControl.bigStepList : []

            delegate: Column {
                id: section
                objectName: "section_" + index
                width: bigStepListView.width
                property QtObject stepList: modelData
                property bool opened: false

                Item {
                    width: parent.width
                    height: 30
                    Image {
                        anchors.fill: parent
                        source: "../../QML/zuimages/webBackground.png"
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: sectionArea.containsMouse ? 0.8 : 0
                    }
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        clip: true
                        font.family: "微软雅黑"
                        font.pixelSize: 16
                        color: "white"
                        text: section.stepList ? section.stepList.title : ""
                    }
                    MouseArea {
                        id: sectionArea
                        objectName: "sectionBarArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: section.opened = !section.opened
                    }
                }

                ZuSC_WebStepList {
                    id: sectionSteps
                    objectName: "sectionSteps"
                    width: parent.width
                    clip: true
                    height: section.opened ? content_height : 0
                    webListView_model: section.stepList ? section.stepList.stepList : []
                    Behavior on height {
                        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
