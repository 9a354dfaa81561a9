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

    // The rows over a list of texts show them translated and store the picked text; the
    // lists come from C++ as string lists, taken here as arrays.
    function translated(texts) {
        return Array.from(texts, text => qsTr(text))
    }
    function textsOf(texts) {
        return Array.from(texts)
    }
    function indexIn(texts, text) {
        return Array.from(texts).indexOf(text)
    }

    SettingCard {
        SettingSelectRow {
            objectName: "videoSortFieldRow"
            title: qsTr("Video_sort_field")
            labels: page.textsOf(LibraryType.sortTypeVideo.titles)
            currentIndex: page.setting.allSortIndex
            onPicked: index => page.setting.allSortIndex = index
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "videoSortOrderRow"
            title: qsTr("Video_sort_order")
            labels: page.translated(LibraryType.sortOrder)
            currentIndex: page.indexIn(LibraryType.sortOrder, page.setting.allSortOrder)
            onPicked: index => page.setting.allSortOrder = LibraryType.sortOrder[index]
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "seriesSortFieldRow"
            title: qsTr("Series_sort_field")
            labels: page.textsOf(LibraryType.sortTypeAll.titles)
            currentIndex: page.setting.seriesSortIndex
            onPicked: index => page.setting.seriesSortIndex = index
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "seriesSortOrderRow"
            title: qsTr("Series_sort_order")
            labels: page.translated(LibraryType.sortOrder)
            currentIndex: page.indexIn(LibraryType.sortOrder, page.setting.seriesSortOrder)
            onPicked: index => page.setting.seriesSortOrder = LibraryType.sortOrder[index]
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "preferredSubtitleRow"
            title: qsTr("Preferred_subtitle")
            labels: page.translated(LibraryType.subtitleType)
            currentIndex: page.indexIn(LibraryType.subtitleType, page.setting.preferredSubtitle)
            onPicked: index => page.setting.preferredSubtitle = LibraryType.subtitleType[index]
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "preferredVersionRow"
            title: qsTr("Preferred_version")
            labels: page.textsOf(LibraryType.preferredVersion)
            currentIndex: page.indexIn(LibraryType.preferredVersion, page.setting.preferredVersion)
            onPicked: index => page.setting.preferredVersion = LibraryType.preferredVersion[index]
        }
    }
}
