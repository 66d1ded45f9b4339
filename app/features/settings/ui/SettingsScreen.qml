import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro

// The settings list: profile, theme, updates, push diagnostics, desktop preferences, app lock,
// phone, password, blocked users, sign-out, account deletion and the legal pages.
Rectangle {
    id: screen
    objectName: "settings_screen"
    color: Theme.colors.surface

    SettingsScreenState { id: state }

    TitleBar {
        id: bar
        title: "Настройки"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: list.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: list
            width: flick.width
            spacing: 0

            SettingsTile {
                objectName: "settings_profile"
                title: state.profileTitle
                subtitle: state.profileSubtitle
                strongTitle: true
                trailing: "›"
                implicitHeight: 72
                leadingItem: UserAvatar {
                    name: state.avatarName
                    seed: state.avatarSeed
                    avatarKey: state.avatarKey
                    radiusPx: 24
                }
                onClicked: Services.router.push("/settings/profile")
            }
            ListDivider {}
            SectionHeader { text: "Тема" }
            RowLayout {
                objectName: "theme_segments"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 0
                Repeater {
                    model: [{ mode: "light", label: "Светлая" }, { mode: "dark", label: "Тёмная" },
                            { mode: "system", label: "Системная" }]
                    delegate: MouseArea {
                        required property var modelData
                        required property int index
                        objectName: "theme_segment_" + modelData.mode
                        readonly property bool selected: Theme.mode === modelData.mode
                        Layout.fillWidth: true
                        implicitHeight: 40
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Theme.mode = modelData.mode
                        Rectangle {
                            anchors.fill: parent
                            radius: 20
                            color: parent.selected ? Theme.colors.secondaryContainer : "transparent"
                            border.width: 1
                            border.color: Theme.colors.outline
                        }
                        Text {
                            anchors.centerIn: parent
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: parent.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 8 }
            ListDivider {}
            SettingsTile {
                objectName: "settings_check_updates"
                glyph: "⟳"
                title: "Проверить обновления"
                subtitle: state.versionText
                onClicked: state.checkUpdates(screen.Window.window ? screen.Window.window.contentItem : screen)
            }
            ListDivider {}
            SettingsTile {
                objectName: "settings_push_diag"
                glyph: "◉"
                title: "Диагностика уведомлений"
                onClicked: pushPage.active = true
            }
            ListDivider {}
            SectionHeader { text: "Компьютер" }
            SettingsSwitch {
                objectName: "settings_close_to_tray"
                glyph: "▭"
                title: "Закрывать в трей"
                checked: state.closeToTray
                onToggled: value => state.closeToTray = value
            }
            SettingsSwitch {
                objectName: "settings_autostart"
                glyph: "⏻"
                title: "Запускать при входе в систему"
                checked: state.autostart
                onToggled: value => state.autostart = value
            }
            SettingsSwitch {
                objectName: "settings_dnd"
                glyph: "⊖"
                title: "Не беспокоить"
                checked: state.dnd
                onToggled: value => state.dnd = value
            }
            ListDivider {}
            // The app lock: nothing at all where biometric verification is not supported.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                visible: biometric.supported
                BiometricTileState { id: biometric }
                SettingsSwitch {
                    objectName: "settings_biometric_lock"
                    glyph: "☝"
                    title: "Вход по Face ID / отпечатку"
                    checked: biometric.enabled
                    enabled: !biometric.busy
                    onToggled: value => biometric.toggle(value)
                }
                ListDivider {}
            }
            SettingsTile {
                objectName: "settings_phone"
                glyph: "☎"
                title: "Поиск по номеру"
                subtitle: state.phoneSubtitle
                trailing: "›"
                onClicked: Services.router.push("/settings/phone")
            }
            DiscoverableTileState { id: discoverable }
            SettingsSwitch {
                objectName: "settings_phone_discoverable"
                visible: state.phoneVerified
                glyph: "⌕"
                title: "Находить меня по номеру телефона"
                checked: discoverable.value
                enabled: !discoverable.busy
                onToggled: value => discoverable.toggle(value)
            }
            ListDivider {}
            SettingsTile {
                objectName: "settings_change_password"
                glyph: "🔒"
                title: "Сменить пароль"
                onClicked: dialogs.sourceComponent = changePasswordDialog
            }
            SettingsTile {
                objectName: "settings_blocked_users"
                glyph: "⊘"
                title: "Заблокированные пользователи"
                trailing: "›"
                onClicked: Services.router.push("/settings/blocked")
            }
            SettingsTile {
                objectName: "settings_logout"
                glyph: "⇥"
                title: "Выйти"
                danger: true
                onClicked: state.logout()
            }
            SettingsTile {
                objectName: "settings_delete_account"
                glyph: "🗑"
                title: "Удалить аккаунт"
                danger: true
                onClicked: dialogs.sourceComponent = deleteAccountDialog
            }
            ListDivider {}
            SectionHeader { text: "Правовая информация" }
            SettingsTile {
                objectName: "settings_privacy"
                glyph: "🛡"
                title: "Политика конфиденциальности"
                trailing: "↗"
                onClicked: Services.openSitePage("/privacy.html")
            }
            SettingsTile {
                objectName: "settings_terms"
                glyph: "≡"
                title: "Пользовательское соглашение"
                trailing: "↗"
                onClicked: Services.openSitePage("/terms.html")
            }
        }
    }

    Component {
        id: changePasswordDialog
        ChangePasswordDialog { onClosed: dialogs.sourceComponent = null }
    }
    Component {
        id: deleteAccountDialog
        DeleteAccountDialog { onClosed: dialogs.sourceComponent = null }
    }
    Loader {
        id: dialogs
        anchors.fill: parent
        z: 10
    }

    // The push diagnostics: a plain page over this one, not a router location.
    Loader {
        id: pushPage
        anchors.fill: parent
        z: 5
        active: false
        sourceComponent: PushDiagnosticsScreen { onBack: pushPage.active = false }
    }
}
