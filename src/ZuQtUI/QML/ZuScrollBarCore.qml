import QtQuick 2.2

// What the vertical and the horizontal scroll bar share (ZuVScrollBar.qml, ZuHScrollBar.qml):
// an arrow at each end, the track between them and the thumb, over a Flickable.
// - An arrow press steps by itemStep, a press on the track beside the thumb by a page (the
//   flickable's size); both repeat every 250 ms until released, until the content is at its
//   start or end, or until the thumb has reached the pressed point.
// - Dragging the thumb moves the content by the distance the pointer moved on the thumb.
// Nothing moves while the content is not longer than the flickable + 1.
Item {
    id: scrollBar

    property bool vertical: true
    property Flickable flickableItem: null
    property real itemStep: 1
    property real pressPos: -1
    property real step: 0
    property string backImage: ""
    property string forwardImage: ""
    property string backLightImage: ""
    property string forwardLightImage: ""

    // The content moved by the bar.
    signal moved()

    readonly property real __length: vertical ? height : width
    readonly property real __thickness: vertical ? width : height
    readonly property real __track: Math.max(0, __length - 2 * __thickness)
    readonly property real __viewSize: flickableItem ? (vertical ? flickableItem.height : flickableItem.width) : 0
    readonly property real __contentSize: flickableItem ? (vertical ? flickableItem.contentHeight : flickableItem.contentWidth) : 0
    readonly property real __contentPos: flickableItem ? (vertical ? flickableItem.contentY : flickableItem.contentX) : 0
    readonly property bool __hovered: backArea.containsMouse || forwardArea.containsMouse
                                      || trackArea.containsMouse || thumbArea.containsMouse

    function __setContentPos(pos) {
        if (vertical)
            flickableItem.contentY = pos;
        else
            flickableItem.contentX = pos;
    }
    function __canMove() {
        return flickableItem !== null && __contentSize >= __viewSize + 1;
    }
    function stepAdd() {
        if (!__canMove())
            return;
        __setContentPos(Math.min(__contentPos + step, __contentSize - __viewSize));
        moved();
    }
    function stepCut() {
        if (!__canMove())
            return;
        __setContentPos(Math.max(__contentPos + step, 0));
        moved();
    }
    // The first step is taken at once, the next ones every 250 ms while the press lasts.
    function __startRepeat(newStep, pos) {
        step = newStep;
        pressPos = pos;
        __repeatStep();
        if (step !== 0)
            repeatTimer.restart();
    }
    function __repeatStep() {
        if (step > 0)
            stepAdd();
        else if (step < 0)
            stepCut();
        if (step === 0 || __contentPos <= 0 || __contentPos >= __contentSize - __viewSize || __pressInsideThumb()) {
            step = 0;
            repeatTimer.stop();
        }
    }
    function __pressInsideThumb() {
        return pressPos >= thumb.__pos && pressPos <= thumb.__pos + thumb.__size;
    }

    clip: true
    visible: __contentSize >= 2

    Timer {
        id: repeatTimer
        interval: 250
        repeat: true
        onTriggered: scrollBar.__repeatStep()
    }

    Rectangle {
        id: track
        objectName: "track"
        x: scrollBar.vertical ? 0 : scrollBar.__thickness
        y: scrollBar.vertical ? scrollBar.__thickness : 0
        width: scrollBar.vertical ? scrollBar.width : scrollBar.__track
        height: scrollBar.vertical ? scrollBar.__track : scrollBar.height
        color: "#E4E6E8"

        MouseArea {
            id: trackArea
            objectName: "trackArea"
            anchors.fill: parent
            hoverEnabled: true
            onPressed: {
                var pos = (scrollBar.vertical ? mouse.y : mouse.x) + scrollBar.__thickness;
                var page = scrollBar.__viewSize;
                scrollBar.__startRepeat(pos < thumb.__pos ? -page : page, pos);
            }
            onReleased: repeatTimer.stop()
        }
    }

    Rectangle {
        id: thumb
        objectName: "thumb"
        readonly property real __size: scrollBar.__contentSize > 0
            ? scrollBar.__track * scrollBar.__viewSize / scrollBar.__contentSize - (scrollBar.vertical ? 0 : 1) : 0
        readonly property real __pos: scrollBar.__contentSize > 0
            ? scrollBar.__thickness + scrollBar.__track * scrollBar.__contentPos / scrollBar.__contentSize : 0
        x: scrollBar.vertical ? 0 : __pos
        y: scrollBar.vertical ? __pos : 0
        width: scrollBar.vertical ? scrollBar.width - 1 : Math.max(0, __size)
        height: scrollBar.vertical ? Math.max(0, __size) : scrollBar.height - 1
        color: scrollBar.__hovered ? "#ECEDEE" : "#F5F5F5"
        border.width: 1
        border.color: "#BCBECE"

        MouseArea {
            id: thumbArea
            objectName: "thumbArea"
            anchors.fill: parent
            hoverEnabled: true
            onPressed: scrollBar.pressPos = scrollBar.vertical ? mouse.y : mouse.x
            onPositionChanged: {
                if (!pressed)
                    return;
                scrollBar.step = (scrollBar.vertical ? mouse.y : mouse.x) - scrollBar.pressPos;
                if (scrollBar.step < 0)
                    scrollBar.stepCut();
                else
                    scrollBar.stepAdd();
            }
        }
    }

    Image {
        id: backArrow
        objectName: "backArrow"
        width: scrollBar.__thickness
        height: scrollBar.__thickness
        source: scrollBar.__hovered ? scrollBar.backLightImage : scrollBar.backImage

        MouseArea {
            id: backArea
            objectName: "backArea"
            anchors.fill: parent
            hoverEnabled: true
            onPressed: scrollBar.__startRepeat(-scrollBar.itemStep, -1)
            onReleased: repeatTimer.stop()
        }
    }

    Image {
        id: forwardArrow
        objectName: "forwardArrow"
        x: scrollBar.vertical ? 0 : scrollBar.__length - scrollBar.__thickness
        y: scrollBar.vertical ? scrollBar.__length - scrollBar.__thickness : 0
        width: scrollBar.__thickness
        height: scrollBar.__thickness
        source: scrollBar.__hovered ? scrollBar.forwardLightImage : scrollBar.forwardImage

        MouseArea {
            id: forwardArea
            objectName: "forwardArea"
            anchors.fill: parent
            hoverEnabled: true
            onPressed: scrollBar.__startRepeat(scrollBar.itemStep, -1)
            onReleased: repeatTimer.stop()
        }
    }
}
