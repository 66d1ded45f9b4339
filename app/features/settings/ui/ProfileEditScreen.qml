import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth
import Veltro.Media
import Veltro.Settings

// Editing the public profile: the avatar changes at once when a picture is picked; the four
// texts are saved together.
FormScreen {
    objectName: "profile_edit_screen"
    title: "Профиль"
    sideMargin: 16

    ProfileEditScreenState { id: state }

    ClickArea {
        objectName: "avatar_tap"
        text: "Изменить фото"
        contentItem: Item {}  // the text names it; the avatar and the badge show it
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 96
        implicitHeight: 96
        padding: 0
        focusRadius: 48
        onClicked: state.pickAvatar()
        UserAvatar {
            objectName: "profile_avatar"
            name: state.avatarName
            seed: state.avatarSeed
            avatarKey: state.avatarKey
            radiusPx: 48
        }
        // The ring in the screen's colour keeps the badge apart from the picture under it.
        Rectangle {
            objectName: "avatar_badge"
            width: 30; height: 30; radius: 15
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: Theme.colors.primary
            border.width: 2
            border.color: Theme.colors.surface
            Icon {
                objectName: "avatar_camera"
                visible: !state.uploading
                anchors.centerIn: parent
                name: "photo_camera"
                size: 16
                // White on the light scheme's primary; on the dark scheme's light primary white
                // would hardly show.
                color: Theme.colors.onPrimary
            }
            Spinner {
                objectName: "avatar_uploading"
                visible: state.uploading
                anchors.centerIn: parent
                size: 16
                stroke: 2
                color: Theme.colors.onPrimary
            }
        }
    }
    Item { Layout.preferredHeight: 24 }
    AppTextField {
        objectName: "field_name"
        label: "Имя"
        outlined: true
        field.maximumLength: 128
        note: field.length + " / 128"
        Component.onCompleted: text = state.name
        onTextChanged: state.name = text
    }
    Item { Layout.preferredHeight: 12 }
    AppTextArea {
        objectName: "field_bio"
        label: "О себе"
        outlined: true
        maximumLines: 3
        maximumLength: 280
        Component.onCompleted: text = state.bio
        onTextChanged: state.bio = text
    }
    Item { Layout.preferredHeight: 12 }
    AppTextField {
        objectName: "field_phone"
        label: "Телефон"
        outlined: true
        note: "Виден в вашем профиле другим"
        field.placeholderText: "+7 900 000-00-00"
        field.maximumLength: 32
        field.inputMethodHints: Qt.ImhDialableCharactersOnly
        Component.onCompleted: text = state.phone
        onTextChanged: state.phone = text
    }
    Item { Layout.preferredHeight: 12 }
    AppTextField {
        objectName: "field_public_email"
        label: "Email (публичный)"
        outlined: true
        note: "Не логин-email; виден другим в профиле"
        field.maximumLength: 254
        field.inputMethodHints: Qt.ImhEmailCharactersOnly
        Component.onCompleted: text = state.publicEmail
        onTextChanged: state.publicEmail = text
    }
    Item { Layout.preferredHeight: 24 }
    AppButton {
        objectName: "save_profile"
        text: "Сохранить"
        busy: state.saving
        spinnerSize: 20
        onClicked: state.save()
    }
}
