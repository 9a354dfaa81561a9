pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Rows of the track menus from stream lists.
QtObject {
    // TrackSelect values (displayTitle, title, index) -> {label, title, value}.
    function fromSelects(selects) {
        const out = []
        for (let i = 0; i < selects.length; ++i) {
            const s = selects[i]
            out.push({ label: s.displayTitle || "", title: s.title || "", value: s.index })
        }
        return out
    }
}
