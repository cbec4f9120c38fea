import QtQuick 2.2
import QtQuick.Controls 1.2

// The address field with its list of visited pages; ZuUrlsWidget (ZuBWebComboBox) holds the text,
// the suggestions and the completion.
Rectangle {
    id: root
    width: ZuUrlsWidget.ZU_Width
    height: ZuUrlsWidget.ZU_Height
    color: "white"

    TextField {
        id: field
        objectName: "urlField"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 28
        font.pixelSize: 17

        function reportSelection() {
            ZuUrlsWidget.resetSelected(selectionStart, selectionEnd)
        }

        // The selection the object knows is the one before this change (selection and cursor
        // changes are reported after the text's).
        onTextChanged: {
            if (ZuUrlsWidget.fillAndSelectEdit)
                select(ZuUrlsWidget.selectStart, ZuUrlsWidget.selectEnd)
            else if (!ZuUrlsWidget.fillSelectedLine)
                ZuUrlsWidget.updateList(text)
        }
        onSelectionStartChanged: reportSelection()
        onSelectionEndChanged: reportSelection()
        onCursorPositionChanged: reportSelection()

        Keys.onReturnPressed: ZuUrlsWidget.updateList(text + "\n")
        Keys.onEnterPressed: ZuUrlsWidget.updateList(text + "\n")
        Keys.onDownPressed: {
            var count = ZuUrlsWidget.itemList.length
            if (count === 0)
                return
            var index = ZuUrlsWidget.curIndex
            ZuUrlsWidget.resetFillSelected(true)
            ZuUrlsWidget.resetCurIndex(index < 0 || index >= count - 1 ? 0 : index + 1)
            ZuUrlsWidget.resetFillSelected(false)
        }
        Keys.onUpPressed: {
            var count = ZuUrlsWidget.itemList.length
            if (count === 0)
                return
            var index = ZuUrlsWidget.curIndex
            ZuUrlsWidget.resetFillSelected(true)
            ZuUrlsWidget.resetCurIndex(index <= 0 ? count - 1 : index - 1)
            ZuUrlsWidget.resetFillSelected(false)
        }

        // Follows the object's text (no binding: a click on a row writes the field).
        Connections {
            target: ZuUrlsWidget
            function onComboboxTextChanged() {
                if (field.text !== ZuUrlsWidget.text)
                    field.text = ZuUrlsWidget.text
            }
        }

        // The field takes the focus once, when shown; afterwards it is the user's.
        Component.onCompleted: {
            text = ZuUrlsWidget.text
            forceActiveFocus()
        }
    }

    Rectangle {
        id: line
        anchors { left: parent.left; right: parent.right; top: field.bottom }
        height: 1
        color: "black"
    }

    ListView {
        id: list
        objectName: "urlList"
        anchors { left: parent.left; right: parent.right; top: line.bottom; bottom: parent.bottom }
        clip: true
        model: ZuUrlsWidget.itemList
        currentIndex: -1
        // A new list would make its first row current; the object's index holds.
        onCountChanged: currentIndex = ZuUrlsWidget.curIndex

        Connections {
            target: ZuUrlsWidget
            function onCurIndexChanged() {
                var index = ZuUrlsWidget.curIndex
                list.currentIndex = index
                if (ZuUrlsWidget.fillSelectedLine && index >= 0 && index < ZuUrlsWidget.itemList.length)
                    ZuUrlsWidget.selectStr(ZuUrlsWidget.itemList[index].url)
            }
        }

        delegate: Rectangle {
            width: list.width
            height: 24
            color: ListView.isCurrentItem ? "#E88383" : (hover.containsMouse ? "#FFEAEA" : "white")

            Image {
                id: icon
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: 16
                height: 16
                sourceSize: Qt.size(16, 16)
                source: ZuUrlsWidget.iconRevision >= 0 ? ZuUrlsWidget.iconSource(modelData.url) : ""
            }
            Text {
                anchors { left: icon.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: parent.width / 2 - 24
                elide: Text.ElideRight
                text: modelData.url
            }
            Text {
                anchors { left: parent.horizontalCenter; right: parent.right; verticalCenter: parent.verticalCenter }
                elide: Text.ElideRight
                text: modelData.title
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: field.text = modelData.url + "\n"
            }
        }
    }
}
