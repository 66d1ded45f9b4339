#pragma once

#include "core/theme/chat_theme.h"
#include "core/theme/color_scheme.h"
#include "core/ui/painted_picture.h"
#include "features/chats/ui/list/chat_tile_state.h"
#include "features/chats/ui/list/tile_mark.h"

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QPointer>

namespace veltro {

// What a chat tile shows, drawn as one picture (`ChatTileFace`): the background when selected, the
// avatar's circle with its initials (or the saved-messages bookmark), the online dot, the title
// line with its markers, the last line, the tick and the time, and the unread pill or the pin
// mark. A list moves thousands of rows, and each item of a row costs on every move; this one is
// redrawn only when what it shows changes. A picture avatar is an item of its own under it
// (`pictureShown` leaves its circle clear). Each part it draws can be found by its key as a child
// TileMark.
class ChatTileFace : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        veltro::ChatTileState* tileState READ tileState WRITE setTileState NOTIFY inputsChanged)
    Q_PROPERTY(veltro::ColorScheme colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(veltro::ChatTheme chatTheme READ chatTheme WRITE setChatTheme NOTIFY inputsChanged)
    Q_PROPERTY(bool pictureShown READ pictureShown WRITE setPictureShown NOTIFY inputsChanged)
public:
    static constexpr qreal kHeight = 72;
    static constexpr qreal kAvatarRadius = 26;
    // Where the avatar's circle stands in the row.
    static constexpr QRectF kAvatarBox{12, 10, 2 * kAvatarRadius, 2 * kAvatarRadius};

    explicit ChatTileFace(QQuickItem* parent = nullptr);
    ~ChatTileFace() override;

    ChatTileState* tileState() const { return m_state; }
    void setTileState(ChatTileState* state);
    ColorScheme colors() const { return m_colors; }
    void setColors(const ColorScheme& colors);
    ChatTheme chatTheme() const { return m_chatTheme; }
    void setChatTheme(const ChatTheme& theme);
    bool pictureShown() const { return m_pictureShown; }
    void setPictureShown(bool shown);

    void paint(QPainter* painter) override;

    // Makes the rows' fonts ready on the calling thread (the one that paints the rows), so that
    // the first rows painted do not wait for them.
    static void prepareFonts();

signals:
    void inputsChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Marks;

    void relayout();
    static void drawIcon(QPainter& painter, const TileMark& mark, qreal size);
    static void drawText(QPainter& painter, const TileMark::Look& look, const QFont& font);

    QPointer<ChatTileState> m_state;
    QMetaObject::Connection m_valuesChanged, m_liveChanged, m_selectedChanged;
    ColorScheme m_colors;
    ChatTheme m_chatTheme;
    bool m_pictureShown = false;

    QColor m_background;  // none when transparent
    QColor m_avatarColor;
    QString m_initials;
    std::unique_ptr<Marks> m_marks;
};

}  // namespace veltro
