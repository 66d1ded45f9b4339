import QtQuick
import Veltro.Core
import Veltro.Chats

// A public channel the server found; a click opens it.
FoundTile {
    id: tile
    property var channel  // id, title, username, subscriberCount

    objectName: "global_channel_" + channel.id
    avatarName: channel.title
    avatarSeed: channel.id
    title: channel.title
    showsChannelMark: true
    subtitle: "@" + channel.username + " · " + channel.subscriberCount + " подписчиков"
    spinnerSize: 22
    busy: opener.busy
    onClicked: opener.openChannel(channel.username)

    FoundChatOpener {
        id: opener
        wide: Responsive.isWideLayout(tile.Window.width)
    }
}
