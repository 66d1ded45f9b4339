#pragma once

#include "core/data/date_time.h"
#include "features/chats/providers/qml_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <functional>

namespace veltro {

class ChatsProviders;
class ScreenServices;

struct LocationBubbleSettings {
    std::chrono::milliseconds tick{1000};
    std::function<DateTime()> now = [] { return DateTime::now(); };
};

// What a location message's body shows: the map's tiles around the point, the pin's colour,
// the live badge counting down and, on the sharer's running share, the stop button. While a
// share runs and the view is on screen a one-second ticker re-reads the clock, so the badge
// counts down and turns to its ended look at the expiry.
class LocationBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY valuesChanged)
    Q_PROPERTY(bool isMine READ isMine WRITE setIsMine NOTIFY valuesChanged)
    // The view is on screen: the ticker runs only then.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

    Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY valuesChanged)
    Q_PROPERTY(bool live READ live NOTIFY valuesChanged)
    Q_PROPERTY(bool liveActive READ liveActive NOTIFY valuesChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY valuesChanged)
    Q_PROPERTY(bool showStop READ showStop NOTIFY valuesChanged)
    // One map per tile: source, x, y (its place in the 240 x 160 preview); empty without a
    // tile server.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY valuesChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
public:
    static constexpr int kZoom = 15;
    static constexpr QSize kPreviewSize{240, 160};

    // QML finds the providers and services of its engine; a test passes them.
    explicit LocationBubbleState(ChatsProviders* chats = nullptr,
                                 ScreenServices* services = nullptr,
                                 LocationBubbleSettings settings = {}, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    const MessageRecord& message() const { return m_message; }
    void setMessage(const MessageRecord& message);
    bool isMine() const { return m_isMine; }
    void setIsMine(bool mine);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);

    bool hasLocation() const { return m_message.message().location.has_value(); }
    bool live() const { return hasLocation() && m_message.message().location->live; }
    bool liveActive() const;
    QString badgeText() const;
    bool showStop() const { return liveActive() && m_isMine; }
    QVariantList tiles() const;
    bool ticking() const { return m_ticker.isActive(); }

    // The web map's page for the point; nothing without a web map origin. A refusal is only logged.
    Q_INVOKABLE void openMap() const;
    // Stops the share this message shows; a failure is only logged.
    Q_INVOKABLE void stop();

signals:
    void valuesChanged();
    void onScreenChanged();
    void tickingChanged();

private:
    void syncTicker();

    LocationBubbleSettings m_settings;
    QPointer<ChatsProviders> m_chats;
    QPointer<ScreenServices> m_services;
    MessageRecord m_message;
    bool m_isMine = false;
    bool m_onScreen = true;
    QTimer m_ticker;
};

}  // namespace veltro
