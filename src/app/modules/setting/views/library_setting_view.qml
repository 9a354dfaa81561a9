pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.core
import kavul.setting

// "/library-setting": default sort field and order of the libraries, preferred version
// and subtitle language of the detail pages.
SettingPage {
    id: page
    objectName: "librarySettingView"
    titleKey: "Library_setting"

    readonly property LibrarySettingObject setting: page.controller.librarySetting

    function sortOptions(list) {
        return list.map((entry, i) => ({ label: entry.title, value: i }))
    }
    function textOptions(list) {
        return list.map(text => ({ label: qsTr(text), value: text }))
    }

    SettingCard {
        SettingSelectRow {
            objectName: "videoSortFieldRow"
            title: qsTr("Video_sort_field")
            options: page.sortOptions(LibraryType.sortTypeVideo)
            value: page.setting.allSortIndex
            onPicked: v => page.setting.allSortIndex = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "videoSortOrderRow"
            title: qsTr("Video_sort_order")
            options: page.textOptions(LibraryType.sortOrder)
            value: page.setting.allSortOrder
            onPicked: v => page.setting.allSortOrder = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "seriesSortFieldRow"
            title: qsTr("Series_sort_field")
            options: page.sortOptions(LibraryType.sortTypeAll)
            value: page.setting.seriesSortIndex
            onPicked: v => page.setting.seriesSortIndex = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "seriesSortOrderRow"
            title: qsTr("Series_sort_order")
            options: page.textOptions(LibraryType.sortOrder)
            value: page.setting.seriesSortOrder
            onPicked: v => page.setting.seriesSortOrder = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "preferredSubtitleRow"
            title: qsTr("Preferred_subtitle")
            options: page.textOptions(LibraryType.subtitleType)
            value: page.setting.preferredSubtitle
            onPicked: v => page.setting.preferredSubtitle = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "preferredVersionRow"
            title: qsTr("Preferred_version")
            options: page.textOptions(LibraryType.preferredVersion)
            value: page.setting.preferredVersion
            onPicked: v => page.setting.preferredVersion = v
        }
    }
}
