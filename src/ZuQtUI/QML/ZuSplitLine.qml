import QtQuick 2.2

// A light gray line; the page sizes it.
Rectangle {
    color: "lightgray"
}
