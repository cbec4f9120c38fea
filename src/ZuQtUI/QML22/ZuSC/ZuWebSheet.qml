import QtQuick 2.2

// The form panel beside a web page: the sheet's fields, its commit button and the word and
// currency tool. The host's isNeedSheet says whether a sheet is shown.
Rectangle {
    id: webSheet
    width: 300
    height: ZuSC.zusc_height
    color: "#303030"

    readonly property bool sheetShown: ZuSC.isNeedSheet

    ZuSC_AttributeTable {
        id: webSheetAttribute
        controlName: "webSheetAttribute"
        x: 5
        y: 5
        width: webSheet.width - 10
        height: webSheet.sheetShown ? webSheet.height * 0.6 : 0
        clip: true
    }

    ZuSC_Button {
        id: commitBtn
        controlName: "commitBtn"
        anchors.top: webSheetAttribute.bottom
        anchors.topMargin: 10
        x: 30
        width: webSheet.width - 60
        height: webSheet.sheetShown ? 30 : 0
        button_Background.color: "#4E4E4E"
        button_Text.text: webSheet.sheetShown ? "提交表单" : ""
        button_Text.font.pixelSize: 18
    }

    ZuSC_WebTool {
        controlName: "webTool"
        anchors.top: commitBtn.bottom
        anchors.topMargin: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        x: 5
        width: webSheet.width - 10
    }
}
