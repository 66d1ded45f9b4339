#pragma once

#include "core/theme/color_scheme.h"
#include "features/conversation/ui/emoji/emoji_grid_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>

namespace veltro {

class EmojiPanelHost;

// The emoji picker: its settings in the current colours, the category bar (recents first, then
// the data's categories), the emoji of the chosen category or of the search, and the record of
// each pick. The catalogue is read when the picker first becomes active, not when it is made.
// Made from QML it finds the panel on its engine; tests hand one in.
class EmojiPickerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(veltro::ColorScheme colors READ colors WRITE setColors NOTIFY configChanged)
    Q_PROPERTY(QVariantMap config READ config NOTIFY configChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // Each {name, icon}; the first is the recents.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int currentCategory READ currentCategory WRITE setCurrentCategory NOTIFY
                   currentCategoryChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(veltro::EmojiGridModel* emoji READ emoji CONSTANT)
    Q_PROPERTY(bool showsNoRecents READ showsNoRecents NOTIFY shownChanged)
public:
    explicit EmojiPickerState(EmojiPanelHost* host = nullptr, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    ColorScheme colors() const { return m_colors; }
    void setColors(const ColorScheme& colors);
    QVariantMap config() const;
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QVariantList categories() const;
    int currentCategory() const { return m_currentCategory; }
    void setCurrentCategory(int index);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    EmojiGridModel* emoji() { return &m_emoji; }
    bool showsNoRecents() const;

    // Records a picked emoji (or one of its tones) as the most recent.
    Q_INVOKABLE void recordPick(const QString& emoji);

signals:
    void configChanged();
    void activeChanged();
    void categoriesChanged();
    void currentCategoryChanged();
    void searchTextChanged();
    void shownChanged();

private:
    void showCurrent();

    QPointer<EmojiPanelHost> m_host;
    ColorScheme m_colors;
    bool m_active = false;
    bool m_loaded = false;
    QList<platform::EmojiCategory> m_catalogue;
    int m_currentCategory = 0;
    QString m_searchText;
    EmojiGridModel m_emoji;
};

}  // namespace veltro
