/*
 * Turns the host's catalogue and recents, the chosen category and the search text into what the
 * picker's view binds to. The catalogue is copied from the host at the first activation that finds
 * one; until then the category bar holds only the recents. Category 0 stands for the recents, so a
 * higher index i means entry i - 1 of the catalogue. Opening, choosing a category and changing the
 * search text all end in showCurrent(), which refills the one grid model and emits shownChanged.
 */
#include "features/conversation/ui/emoji/emoji_picker_state.h"

#include "features/chats/format/emoji_config.h"
#include "features/conversation/ui/emoji/emoji_font_coverage.h"
#include "features/conversation/ui/emoji/emoji_panel_host.h"
#include "features/conversation/ui/emoji/emoji_search.h"

#include <QHash>

namespace veltro {

namespace {
// How the category bar shows a category of the data (named by its English group): its Russian
// name, which its tooltip reads, and its icon.
struct CategoryLook {
    QString name;
    QString icon;
};

CategoryLook lookOf(const QString& group) {
    // Built on the first call and then shared. The lookup is by exact, case-sensitive name, so a
    // group spelled differently gets the fallback below.
    static const QHash<QString, CategoryLook> looks{
        {QStringLiteral("Smileys & Emotion"),
         {QStringLiteral("Смайлики и эмоции"), QStringLiteral("emoji_emotions")}},
        {QStringLiteral("People & Body"),
         {QStringLiteral("Люди и тело"), QStringLiteral("emoji_people")}},
        {QStringLiteral("Animals & Nature"),
         {QStringLiteral("Животные и природа"), QStringLiteral("emoji_nature")}},
        {QStringLiteral("Food & Drink"),
         {QStringLiteral("Еда и напитки"), QStringLiteral("emoji_food_beverage")}},
        {QStringLiteral("Travel & Places"),
         {QStringLiteral("Путешествия и места"), QStringLiteral("emoji_transportation")}},
        {QStringLiteral("Activities"), {QStringLiteral("Занятия"), QStringLiteral("emoji_events")}},
        {QStringLiteral("Objects"), {QStringLiteral("Предметы"), QStringLiteral("emoji_objects")}},
        {QStringLiteral("Symbols"), {QStringLiteral("Символы"), QStringLiteral("emoji_symbols")}},
        {QStringLiteral("Flags"), {QStringLiteral("Флаги"), QStringLiteral("emoji_flags")}},
    };
    // A group newer data may bring keeps its own name until it has one here.
    return looks.value(group, {group, QStringLiteral("category")});
}

QVariantMap categoryItem(const CategoryLook& look) {
    return {{QStringLiteral("name"), look.name}, {QStringLiteral("icon"), look.icon}};
}

const CategoryLook kRecents{QStringLiteral("Недавние"), QStringLiteral("schedule")};
}  // namespace

EmojiPickerState::EmojiPickerState(EmojiPanelHost* host, QObject* parent)
    : QObject(parent), m_host(host) {}

// QML calls this after construction and before it assigns the properties, so the host is already
// there when an initial `active: true` reaches setActive(). A host handed to the constructor is
// kept.
void EmojiPickerState::classBegin() {
    if (!m_host) m_host = EmojiPanelHost::forObject(this);
}

// Emits even for equal colours. config() is built anew from m_colors on each read, so the signal
// is all the view needs to pick up the change.
void EmojiPickerState::setColors(const ColorScheme& colors) {
    m_colors = colors;
    emit configChanged();
}

QVariantMap EmojiPickerState::config() const {
    const EmojiConfig c = emojiConfig(m_colors);
    return {
        {QStringLiteral("height"), c.height},
        {QStringLiteral("columns"), c.columns},
        {QStringLiteral("emojiSize"), c.emojiSize},
        {QStringLiteral("spacing"), c.spacing},
        {QStringLiteral("background"), c.background},
        {QStringLiteral("noRecentsText"), c.noRecentsText},
        {QStringLiteral("noRecentsPixelSize"), c.noRecentsPixelSize},
        // Black at 26 % cannot be read on a dark surface; there it is white at the same opacity.
        {QStringLiteral("noRecentsColor"),
         m_colors.dark ? QColor::fromRgbF(1, 1, 1, c.noRecentsColor.alphaF()) : c.noRecentsColor},
        {QStringLiteral("categoryBarHeight"), c.categoryBarHeight},
        {QStringLiteral("categoryBarBackground"), c.categoryBarBackground},
        {QStringLiteral("indicatorColor"), c.indicatorColor},
        {QStringLiteral("selectedIconColor"), c.selectedIconColor},
        {QStringLiteral("backspaceColor"), c.backspaceColor},
        {QStringLiteral("iconColor"), c.iconColor},
        {QStringLiteral("categorySwitchMs"), c.categorySwitchMs},
        {QStringLiteral("skinTones"), c.skinTones},
        {QStringLiteral("searchBackground"), c.searchBackground},
        {QStringLiteral("searchHint"), c.searchHint},
        {QStringLiteral("fontFamily"), kEmojiFontFamily},
    };
}

void EmojiPickerState::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (m_active) {
        // An activation without a host leaves m_loaded false, so a later one tries again; with a
        // host the catalogue is taken once and kept.
        if (!m_loaded && m_host) {
            m_loaded = true;
            m_catalogue = m_host->catalogue();
            emit categoriesChanged();
        }
        // Each opening starts on the recents, as they are now.
        if (m_currentCategory != 0) {
            m_currentCategory = 0;
            emit currentCategoryChanged();
        }
        // Needed even when the category was already 0, since the recents may have changed since
        // they were last shown. The search text is not reset here, so a search still set is shown
        // instead of them.
        showCurrent();
    }
    // Comes after the refill, so that whoever reacts to the opening finds the grid already filled.
    emit activeChanged();
}

QVariantList EmojiPickerState::categories() const {
    QVariantList out{categoryItem(kRecents)};
    for (const auto& category : m_catalogue) out << categoryItem(lookOf(category.name));
    return out;
}

// Valid indexes run from 0 to m_catalogue.size() inclusive, as the recents take one extra place:
// with 9 categories, 9 is valid and shows entry 8. Others are ignored. Choosing the current
// category again emits no currentCategoryChanged but still refills the grid.
void EmojiPickerState::setCurrentCategory(int index) {
    if (index < 0 || index > m_catalogue.size()) return;
    const bool changed = index != m_currentCategory;
    m_currentCategory = index;
    if (changed) emit currentCategoryChanged();
    showCurrent();
}

void EmojiPickerState::setSearchText(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
    showCurrent();
}

// Looks at the rows now in the grid, so its answer changes with showCurrent(). A search without
// hits does not count as missing recents.
bool EmojiPickerState::showsNoRecents() const {
    return m_currentCategory == 0 && m_searchText.trimmed().isEmpty() && m_emoji.rowCount() == 0;
}

void EmojiPickerState::recordPick(const QString& emoji) {
    if (m_host) m_host->recordUse(emoji);
}

// A search text that is not blank wins and covers the whole catalogue, whatever the category.
// m_currentCategory is left alone, so clearing the text brings that category back.
void EmojiPickerState::showCurrent() {
    if (!m_searchText.trimmed().isEmpty()) {
        m_emoji.setEmoji(searchEmoji(m_catalogue, m_searchText));
    } else if (m_currentCategory == 0) {
        // Read again on each showing, not on each pick, so that the grid does not reorder
        // under the pointer.
        QList<platform::EmojiEntry> recents;
        // A recent is a bare string, so its entry carries only the text. A host destroyed in the
        // meantime reads as null and gives an empty list.
        for (const QString& text : m_host ? m_host->recentEmoji() : QStringList())
            recents.append({text, {}, {}});
        m_emoji.setEmoji(recents);
    } else {
        // In range: setCurrentCategory() lets the index rise above 0 only as far as the loaded
        // catalogue's size.
        m_emoji.setEmoji(m_catalogue.at(m_currentCategory - 1).emoji);
    }
    emit shownChanged();
}

}  // namespace veltro
