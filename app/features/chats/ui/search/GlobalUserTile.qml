import QtQuick
import Veltro.Core
import Veltro.Chats

// A person the server found; a click opens the dialog with them.
FoundTile {
    id: tile
    property var user  // id, name, username
    readonly property string shownName: user.name.length > 0 ? user.name : user.username

    objectName: "global_user_" + user.id
    avatarName: shownName
    avatarSeed: user.id
    title: shownName
    subtitle: "@" + user.username
    busy: opener.busy
    onClicked: opener.openDialog(user.id)

    FoundChatOpener {
        id: opener
        wide: Responsive.isWideLayout(tile.Window.width)
    }
}
