import QtQuick 2.2

// One guide-step picture in a red frame; once it is ready the window is told the size it needs.
// Host: ZuBShowImage.
Rectangle {
    id: root
    width: picture.width + 4
    height: picture.height + 4
    color: "transparent"
    border.width: 2
    border.color: "#FF0000"

    Image {
        id: picture
        objectName: "picture"
        x: 2
        y: 2
        source: ZuBShowImage.imagePath
        onStatusChanged: {
            if (status === Image.Ready)
                ZuBShowImage.changeRect(picture.width + 4, picture.height + 4)
        }
    }
}
