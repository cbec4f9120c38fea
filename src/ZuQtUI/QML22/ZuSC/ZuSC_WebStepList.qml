import QtQuick 2.2

// The steps of one guide section: a numbered title, a line ending in a link, the detail text
// and the pictures.
Rectangle {
    id: webStepList

    property alias webListView_model: stepListView.model
    property real content_height: stepListView.contentHeight
    property int margin: 1
    property int text_height: 30

    color: "#484848"

    // The link's address, safe inside an HTML attribute.
    function __attribute(text) {
        return String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;")
                           .replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    ListView {
        id: stepListView
        objectName: "stepListView"
        anchors.fill: parent
        interactive: false
        cacheBuffer: 88888

        delegate: Column {
            id: stepItem
            objectName: "step_" + index
            width: stepListView.width
            property QtObject step: modelData

            Rectangle {
                width: parent.width
                height: webStepList.text_height
                color: "black"
                TextEdit {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    readOnly: true
                    verticalAlignment: TextEdit.AlignVCenter
                    font.family: "微软雅黑"
                    font.bold: true
                    font.pixelSize: 15
                    color: "white"
                    text: stepItem.step ? stepItem.step.step + "." + stepItem.step.title : ""
                }
            }

            Item {
                width: parent.width
                height: stepItem.step && stepItem.step.isUrlTitleTextExit ? webStepList.text_height : 0
                clip: true
                Text {
                    objectName: "stepLink"
                    anchors.fill: parent
                    anchors.leftMargin: 15
                    anchors.rightMargin: 35
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.RichText
                    font.family: "微软雅黑"
                    font.pixelSize: 14
                    color: "white"
                    linkColor: "white"
                    text: !stepItem.step ? ""
                          : stepItem.step.textBeforeUrls + "<a href=\"" + webStepList.__attribute(stepItem.step.url)
                            + "\">" + stepItem.step.urlTitle + "</a>"
                    onLinkActivated: {
                        if (stepItem.step)
                            stepItem.step.qml_clickUrlTitleText(link);
                    }
                }
            }

            Text {
                objectName: "stepDetail"
                x: 25
                width: parent.width - 25 - 35
                visible: stepItem.step !== null && stepItem.step.isDetailTextExit
                height: visible ? implicitHeight : 0
                textFormat: Text.RichText
                wrapMode: Text.WrapAnywhere
                font.family: "微软雅黑"
                font.pixelSize: 14
                color: "white"
                text: stepItem.step ? stepItem.step.detail : ""
            }

            ZuSC_WebStepImageList {
                width: stepItem.step ? stepItem.step.qml_getWidth() : 0
                model: stepItem.step ? stepItem.step.imageList : []
            }
        }
    }
}
