import QtQuick 2.2

// The star background of the screens. This version draws nothing; the host still offers the
// emission rate and life span of its stars (ZuSC.emitRate, ZuSC.lifeSpan).
Item {
    id: starBackground
}
