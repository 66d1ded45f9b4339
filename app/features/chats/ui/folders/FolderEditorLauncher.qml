import QtQuick
import QtQuick.Templates as T

// Opens the folder editor over the window: `open(folder)` edits that folder, `open(null)` makes a
// new one. Each opening gets a fresh sheet, destroyed once it has closed.
Item {
    id: launcher
    width: 0
    height: 0
    property Component sheet: Component { FolderEditorSheet {} }

    function open(folder) {
        const shown = sheet.createObject(T.Overlay.overlay,
                                         { existing: folder ? folder : ({}) })
        shown.closed.connect(function() { shown.destroy() })
        shown.open()
        return shown
    }
}
