import QtQuick 2.2
import QtQuick.Particles 2.0

// The star background of the screens, earlier form: stars rise through the area, as many and as
// long-lived as the host says (ZuSC.emitRate stars a second, ZuSC.lifeSpan milliseconds each).
Item {
    id: starBackground
    clip: true

    ParticleSystem {
        id: stars
        objectName: "starSystem"
        anchors.fill: parent
    }

    ImageParticle {
        system: stars
        source: "../../QML/zuimages/star.png"
        alpha: 0.6
        alphaVariation: 0.4
        rotationVariation: 180
    }

    Emitter {
        objectName: "starEmitter"
        system: stars
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        emitRate: ZuSC.emitRate
        lifeSpan: ZuSC.lifeSpan
        size: 12
        sizeVariation: 6
        velocity: AngleDirection { angle: 270; angleVariation: 15; magnitude: 20; magnitudeVariation: 10 }
    }
}
