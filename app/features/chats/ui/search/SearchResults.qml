import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Chats

// What the search text finds, in one scrolling list: the user's chats by name, public channels,
// and people from the server.
ListView {
    id: results
    objectName: "search_results"
    property string query
    property string currentUserId

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    SearchResultsState {
        id: search
        query: results.query
        currentUserId: results.currentUserId
    }

    // The sections' headings stand in bands of one height.
    component ResultsHeading: SectionHeading {
        implicitHeight: 36
        spaceBelow: 6
    }

    model: search.chats
    header: ResultsHeading {
        objectName: "search_section_chats"
        width: ListView.view.width
        text: "Чаты"
        visible: results.count > 0
        height: visible ? implicitHeight : 0
    }
    delegate: ChatTile {
        required property var record
        width: ListView.view.width
        chat: record
        currentUserId: results.currentUserId
        selected: false
    }
    footer: Column {
        width: ListView.view.width
        bottomPadding: 16

        ResultsHeading { objectName: "search_section_channels"; width: parent.width; text: "Каналы" }
        SearchStatusLine {
            width: parent.width
            status: search.channelsStatus
            empty: search.channels.length === 0
            errorText: ""
            emptyText: "Каналов не нашлось"
        }
        Repeater {
            model: search.channelsStatus === "ready" ? search.channels : []
            delegate: GlobalChannelTile {
                required property var modelData
                width: parent.width
                channel: modelData
            }
        }

        ResultsHeading { objectName: "search_section_people"; width: parent.width; text: "Глобальный поиск" }
        SearchStatusLine {
            width: parent.width
            status: search.usersStatus
            empty: search.users.length === 0
            errorText: "Ошибка поиска"
            emptyText: "Ничего не нашлось"
        }
        Repeater {
            model: search.usersStatus === "ready" ? search.users : []
            delegate: GlobalUserTile {
                required property var modelData
                width: parent.width
                user: modelData
            }
        }
    }
}
