import QtQuick 2.2

// The form panel beside a web page, earlier form: as wide as its view, the sheet's fields and its
// commit button, and a picture below them.
Rectangle {
    id: webSheet
    width: ZuSC.zusc_width
    height: ZuSC.zusc_height
    color: "#303030"

    ZuSC_AttributeTable {
        id: webSheetAttribute
        controlName: "webSheetAttribute"
        x: 5
        y: 5
        width: webSheet.width - 10
        height: webSheet.height * 0.6
        clip: true
    }

    ZuSC_Button {
        id: commitBtn
        controlName: "commitBtn"
        anchors.top: webSheetAttribute.bottom
        anchors.topMargin: 10
        x: 30
        width: webSheet.width - 60
        height: 30
        button_Background.color: "#4E4E4E"
        button_Text.text: "提交表单"
        button_Text.font.pixelSize: 18
    }

    Image {
        objectName: "sheetPicture"
        anchors.top: commitBtn.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        x: 5
        width: webSheet.width - 10
        fillMode: Image.PreserveAspectFit
        source: "../../QML/zuimages/webBackground.png"
    }
}
