import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth

// Registration, step three: user name, display name, password and the terms.
FormScreen {
    objectName: "register_profile_screen"
    title: "Профиль"

    RegisterProfileScreenState { id: state }

    AppTextField {
        objectName: "username_field"
        label: "Имя пользователя"
        note: "a-z, 0-9, _ — от 3 до 32 символов"
        prefix: "@"
        errorText: state.usernameError
        onTextChanged: state.username = text
        Component.onCompleted: field.forceActiveFocus()
    }
    Item { Layout.preferredHeight: 16 }
    AppTextField {
        objectName: "name_field"
        label: "Имя"
        errorText: state.nameError
        field.inputMethodHints: Qt.ImhNone
        onTextChanged: state.name = text
    }
    Item { Layout.preferredHeight: 16 }
    AppTextField {
        objectName: "reg_password_field"
        label: "Пароль"
        note: "Минимум 8 символов"
        password: true
        passwordVisible: state.passwordVisible
        errorText: state.passwordError
        onTextChanged: state.password = text
        onToggleVisibility: state.passwordVisible = !state.passwordVisible
    }
    Item { Layout.preferredHeight: 16; visible: state.error.length > 0 }
    ErrorText { objectName: "profile_error"; text: state.error }
    Item { Layout.preferredHeight: 16 }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppCheckBox {
            id: terms
            objectName: "terms_checkbox"
            // Its label is the text beside it, which holds the links.
            Accessible.name: "Я принимаю Пользовательское соглашение и Политику конфиденциальности"
            checked: state.termsAccepted
            onToggled: state.termsAccepted = checked
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            // Built from fixed texts only, so rich text is safe here; the links are ours.
            textFormat: Text.StyledText
            text: "Я принимаю <a href=\"terms\">Пользовательское соглашение</a> и "
                  + "<a href=\"privacy\">Политику конфиденциальности</a>"
            linkColor: Theme.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurface
            onLinkActivated: link => link === "terms" ? state.openTerms() : state.openPrivacy()
            HoverHandler { cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
    }
    Item { Layout.preferredHeight: 24 }
    AppButton {
        objectName: "profile_submit"
        text: "Создать аккаунт"
        busy: state.busy
        enabled: state.canSubmit
        onClicked: state.submit()
    }
}
