import QtQuick 2.2

// The pictures of a guide step, each as wide as the list; a click asks the program to show it.
Item {
    id: webStepImageList

    property alias model: imageListView.model
    property alias list: imageListView

    height: imageListView.contentHeight

    ListView {
        id: imageListView
        objectName: "imageListView"
        anchors.fill: parent
        interactive: false

        delegate: Image {
            id: stepImage
            objectName: "stepImage_" + index
            property QtObject image: modelData
            width: imageListView.width
            height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
            fillMode: Image.PreserveAspectFit
            source: image ? image.imagePath : ""

            MouseArea {
                objectName: "stepImageArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (stepImage.image)
                        stepImage.image.qml_clickImage();
                }
            }
        }
    }
}
