import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Media
import Veltro.Settings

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
                trailingIcon: "chevron_right"
                implicitHeight: 72
                leadingItem: UserAvatar {
                    name: state.avatarName
                    seed: state.avatarSeed
                    avatarKey: state.avatarKey
                    radiusPx: 24
                }
                onClicked: Services.router.push("/settings/profile")
            }
            Divider {}
            SectionHeading { text: "Тема" }
            RowLayout {
                objectName: "theme_segments"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 0
                Repeater {
                    model: [{ mode: "light", label: "Светлая" }, { mode: "dark", label: "Тёмная" },
                            { mode: "system", label: "Системная" }]
                    delegate: ClickArea {
                        id: segment
                        required property var modelData
                        required property int index
                        objectName: "theme_segment_" + modelData.mode
                        text: modelData.label
                        readonly property bool selected: Theme.mode === modelData.mode
                        // Equal thirds whatever the labels' widths.
                        Layout.preferredWidth: 1
                        Layout.fillWidth: true
                        implicitHeight: 40
                        focusRadius: 20
                        onClicked: Theme.mode = modelData.mode
                        background: Rectangle {
                            radius: 20
                            color: segment.selected ? Theme.colors.secondaryContainer : "transparent"
                            border.width: 1
                            border.color: Theme.colors.outline
                        }
                        contentItem: Text {
                            text: segment.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.titleSmall
                            font.weight: Font.Medium
                            color: segment.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 8 }
            Divider {}
            SettingsTile {
                objectName: "settings_check_updates"
                iconName: "system_update"
                title: "Проверить обновления"
                subtitle: state.versionText
                onClicked: state.checkUpdates(screen)
            }
            Divider {}
            SettingsTile {
                objectName: "settings_push_diag"
                iconName: "notifications_none"
                title: "Диагностика уведомлений"
                onClicked: pushPage.active = true
            }
            Divider {}
            SectionHeading { text: "Компьютер" }
            SettingsSwitch {
                objectName: "settings_close_to_tray"
                iconName: "web_asset"
                title: "Закрывать в трей"
                checked: state.closeToTray
                onSwitched: value => state.closeToTray = value
            }
            SettingsSwitch {
                objectName: "settings_autostart"
                iconName: "power_settings_new"
                title: "Запускать при входе в систему"
                checked: state.autostart
                onSwitched: value => state.autostart = value
            }
            SettingsSwitch {
                objectName: "settings_dnd"
                iconName: "do_not_disturb_on"
                title: "Не беспокоить"
                checked: state.dnd
                onSwitched: value => state.dnd = value
            }
            Divider {}
            // The app lock: nothing at all where biometric verification is not supported.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                visible: biometric.supported
                BiometricTileState { id: biometric }
                SettingsSwitch {
                    objectName: "settings_biometric_lock"
                    iconName: "fingerprint"
                    title: "Вход по Face ID / отпечатку"
                    checked: biometric.enabled
                    enabled: !biometric.busy
                    onSwitched: value => biometric.toggle(value)
                }
                Divider {}
            }
            SettingsTile {
                objectName: "settings_phone"
                iconName: "phone"
                title: "Поиск по номеру"
                subtitle: state.phoneSubtitle
                trailingIcon: "chevron_right"
                onClicked: Services.router.push("/settings/phone")
            }
            DiscoverableTileState { id: discoverable }
            SettingsSwitch {
                objectName: "settings_phone_discoverable"
                visible: state.phoneVerified
                iconName: "person_search"
                title: "Находить меня по номеру телефона"
                checked: discoverable.value
                enabled: !discoverable.busy
                onSwitched: value => discoverable.toggle(value)
            }
            Divider {}
            SettingsTile {
                objectName: "settings_change_password"
                iconName: "lock"
                title: "Сменить пароль"
                onClicked: screen.openDialog(changePasswordDialog)
            }
            SettingsTile {
                objectName: "settings_blocked_users"
                iconName: "block"
                title: "Заблокированные пользователи"
                trailingIcon: "chevron_right"
                onClicked: Services.router.push("/settings/blocked")
            }
            SettingsTile {
                objectName: "settings_admin"
                visible: state.administrator
                iconName: "admin_panel_settings"
                title: "Администрирование"
                trailingIcon: "chevron_right"
                onClicked: Services.router.push("/admin")
            }
            SettingsTile {
                objectName: "settings_logout"
                iconName: "logout"
                title: "Выйти"
                danger: true
                onClicked: state.logout()
            }
            SettingsTile {
                objectName: "settings_delete_account"
                iconName: "delete_forever"
                title: "Удалить аккаунт"
                danger: true
                onClicked: screen.openDialog(deleteAccountDialog)
            }
            Divider {}
            SectionHeading { text: "Правовая информация" }
            SettingsTile {
                objectName: "settings_privacy"
                iconName: "privacy_tip"
                title: "Политика конфиденциальности"
                trailingIcon: "open_in_new"
                onClicked: Services.openSitePage("/privacy.html")
            }
            SettingsTile {
                objectName: "settings_terms"
                iconName: "description"
                title: "Пользовательское соглашение"
                trailingIcon: "open_in_new"
                onClicked: Services.openSitePage("/terms.html")
            }
        }
    }

    // Each dialog is made afresh when it opens and goes when it closes.
    function openDialog(component) {
        const dialog = component.createObject(screen)
        // (A dialog that goes with the screen closes on its way out, past the point of destroying it.)
        dialog.closed.connect(() => { if (typeof dialog.destroy === "function") dialog.destroy() })
        dialog.open()
    }
    Component { id: changePasswordDialog; ChangePasswordDialog {} }
    Component { id: deleteAccountDialog; DeleteAccountDialog {} }

    // The push diagnostics: a plain page over this one, not a router location.
    Loader {
        id: pushPage
        anchors.fill: parent
        z: 5
        active: false
        sourceComponent: PushDiagnosticsScreen { onBack: pushPage.close() }
        onLoaded: item.forceActiveFocus()
        function close() {
            active = false
            screen.forceActiveFocus()
        }
    }
    // While the page is open, the ways back close it rather than leave the settings.
    function handleBack() {
        if (!pushPage.active) return false
        pushPage.close()
        return true
    }
    FocusInView { flickable: flick }
}
