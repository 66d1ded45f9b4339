#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include <optional>

namespace veltro {

// The ten colours of the conversation screens; they travel with the light or dark look.
class ChatTheme {
    Q_GADGET
    QML_VALUE_TYPE(chatTheme)
    Q_PROPERTY(QColor outgoingBubble MEMBER outgoingBubble)
    Q_PROPERTY(QColor incomingBubble MEMBER incomingBubble)
    Q_PROPERTY(QColor outgoingText MEMBER outgoingText)
    Q_PROPERTY(QColor incomingText MEMBER incomingText)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor serviceBubble MEMBER serviceBubble)
    Q_PROPERTY(QColor hoverTint MEMBER hoverTint)
    Q_PROPERTY(QColor metaText MEMBER metaText)
    Q_PROPERTY(QColor readTick MEMBER readTick)
    Q_PROPERTY(QColor patternDot MEMBER patternDot)
public:
    QColor outgoingBubble, incomingBubble, outgoingText, incomingText, background;
    QColor serviceBubble, hoverTint, metaText, readTick, patternDot;

    static ChatTheme light();
    static ChatTheme dark();

    // This theme when `other` is none, otherwise every colour interpolated toward it at t.
    ChatTheme lerp(const std::optional<ChatTheme>& other, double t) const;

    bool operator==(const ChatTheme&) const = default;
};

// The chat colours a look carries; the light set when it carries none.
ChatTheme chatThemeOf(const std::optional<ChatTheme>& extension);

}  // namespace veltro
