import QtQuick 2.2

// The page shower's slide show: the pictures of PSQML_PageShower.pages one at a time, a row of
// dots, a button to each side, and a timer that steps on every showInterval ms until the last
// picture.
Rectangle {
    id: pageShower
    objectName: "pageShower"
    width: ZU_QuickWidget.ZU_Width
    height: ZU_QuickWidget.ZU_Height
    color: "grey"

    property int btnSize: 50
    readonly property alias currentIndex: imageList.currentIndex
    readonly property int count: imageList.list.count

    function __canStepBack() { return imageList.currentIndex > 0; }
    function __canStepOn() { return imageList.currentIndex + 1 < imageList.list.count; }

    ZuHImageList {
        id: imageList
        objectName: "imageList"
        anchors.fill: parent
        model: PSQML_PageShower.pages
        onCurrentIndexChanged: dotList.currentIndex = currentIndex
    }

    ZuDotList {
        id: dotList
        objectName: "dotList"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.2
        model: PSQML_PageShower.pages
        onCurrentIndexChanged: imageList.currentIndex = currentIndex
    }

    ZuButton {
        id: leftButton
        objectName: "leftButton"
        width: pageShower.btnSize
        height: pageShower.btnSize
        anchors.left: parent.left
        anchors.leftMargin: 50
        anchors.verticalCenter: parent.verticalCenter
        button_Text: "左"
        visible: pageShower.__canStepBack()
        onClicked: {
            if (visible)
                imageList.currentIndex = imageList.currentIndex - 1;
        }
    }

    ZuButton {
        id: rightButton
        objectName: "rightButton"
        width: pageShower.btnSize
        height: pageShower.btnSize
        anchors.right: parent.right
        anchors.rightMargin: 50
        anchors.verticalCenter: parent.verticalCenter
        button_Text: "右"
        visible: pageShower.__canStepOn()
        onClicked: {
            if (visible)
                imageList.currentIndex = imageList.currentIndex + 1;
        }
    }

    Timer {
        id: showTimer
        objectName: "showTimer"
        interval: PSQML_PageShower.showInterval
        running: interval !== 0
        repeat: true
        onTriggered: {
            if (pageShower.__canStepOn())
                imageList.currentIndex = imageList.currentIndex + 1;
        }
    }
}
