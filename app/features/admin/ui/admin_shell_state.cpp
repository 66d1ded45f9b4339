/*
 * Holds which section of the panel is selected and derives the title and the refresh target from
 * it. One index ties everything together: it selects the entry in the section table and the case
 * in refresh(), so the two must keep the same order.
 */
#include "features/admin/ui/admin_shell_state.h"

#include "core/router/app_router.h"
#include "features/admin/admin_providers.h"

#include <iterator>

namespace veltro {

namespace {
// `label` goes to the destination list and `title` to the heading, so the two may differ, as for
// the users section.
struct Section {
    const char* label;
    const char* title;
    const char* icon;
    const char* selectedIcon;
};

// The icon font has outlined forms of only some icons; the others keep one form, and the
// rail's indicator marks the selection.
constexpr Section kSections[] = {
    {"Дашборд", "Дашборд", "space_dashboard", "dashboard"},
    {"Люди", "Пользователи", "people_outline", "people"},
    {"Чаты", "Чаты", "forum", "forum"},
    {"Жалобы", "Жалобы", "outlined_flag", "flag"},
    {"Рассылка", "Рассылка", "campaign", "campaign"},
};
constexpr int kSectionCount = static_cast<int>(std::size(kSections));
}  // namespace

AdminShellState::AdminShellState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void AdminShellState::setIndex(int index) {
    // Keeps m_index a valid position in kSections, on which title() relies when it indexes the
    // table unchecked.
    if (index < 0 || index >= kSectionCount || index == m_index) return;
    m_index = index;
    emit indexChanged();
}

QString AdminShellState::title() const {
    return QStringLiteral("Админка · ") + QString::fromUtf8(kSections[m_index].title);
}

QVariantList AdminShellState::sections() const {
    QVariantList list;
    for (const Section& section : kSections) {
        // Labels hold Cyrillic and must be decoded as UTF-8; the icon names are plain ASCII, for
        // which Latin-1 is enough.
        list.append(QVariantMap{
            {QStringLiteral("label"), QString::fromUtf8(section.label)},
            {QStringLiteral("icon"), QString::fromLatin1(section.icon)},
            {QStringLiteral("selectedIcon"), QString::fromLatin1(section.selectedIcon)}});
    }
    return list;
}

void AdminShellState::refresh() {
    AdminProviders* admin = chats() ? &AdminProviders::of(*chats()) : nullptr;
    if (!admin) return;
    switch (m_index) {
        case 0:
            admin->invalidateStats();
            break;
        case 1:
            admin->invalidateUsers();
            break;
        case 2:
            admin->invalidateChats();
            break;
        case 3:
            admin->invalidateReports();
            break;
        // The broadcast section, index 4, has no list to fetch; canRefresh() is false for it too.
        default:
            break;
    }
}

void AdminShellState::back() {
    if (services() && services()->router()) services()->router()->go(QStringLiteral("/chats"));
}

}  // namespace veltro
