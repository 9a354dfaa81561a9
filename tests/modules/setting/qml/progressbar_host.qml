import QtQuick
import kavul.components

// Rows of the settings slider, each storing what it reports the way a page does.
Item {
    width: 600
    height: 600

    property var reports: []

    Column {
        width: parent.width

        SettingProgressbar {
            id: threshold
            objectName: "thresholdRow"
            width: parent.width
            title: "Skip end threshold (Second)"
            value: 179.99999999999997
            min: 10
            max: 300
            divisions: 29
            showDecimal: false
            onChanged: v => { reports = reports.concat([v]); threshold.value = v }
        }
        SettingProgressbar {
            id: volume
            objectName: "volumeRow"
            width: parent.width
            title: "Audio volume"
            value: 50
            min: 10
            max: 100
            divisions: 90
            showDecimal: true
            isInt: true
            onChanged: v => { reports = reports.concat([v]); volume.value = v }
        }
        SettingProgressbar {
            id: rate
            objectName: "rateRow"
            width: parent.width
            title: "Video rate"
            value: 1.0
            min: 1
            max: 5
            divisions: 40
            showDecimal: true
            onChanged: v => { reports = reports.concat([v]); rate.value = v }
        }
        SettingProgressbar {
            objectName: "disabledRow"
            width: parent.width
            enabled: false
            title: "Off"
            value: 1.5
            min: 1
            max: 5
            divisions: 40
            showDecimal: true
        }
    }
}
