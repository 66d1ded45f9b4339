#pragma once

#include "features/chats/providers/qml_records.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <memory>

namespace veltro {

class MediaUrlCache;
class ScreenServices;

// What a file message shows (`FileBubbleState`): the name, the size text, the icon by the
// name's ending, the caption; and the tap that hands the file's signed address to the system's
// default handler, which downloads or shows it. A failure is told in the bottom bar.
class FileBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    // Only a file with an attachment id can be opened.
    Q_PROPERTY(bool openable READ openable NOTIFY changed)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
public:
    // QML finds the services of its engine; a test passes them.
    explicit FileBubbleState(ScreenServices* services = nullptr,
                             std::shared_ptr<MediaUrlCache> urls = nullptr,
                             QObject* parent = nullptr);
    ~FileBubbleState() override;

    void classBegin() override;
    void componentComplete() override {}

    MessageRecord message() const { return m_message; }
    void setMessage(const MessageRecord& message);
    QString name() const;
    QString sizeText() const;
    QString icon() const;
    QString caption() const;
    bool pending() const;
    bool openable() const;
    bool opening() const { return m_opening; }

    // Opens the file with the system's handler; a second tap while one runs does nothing.
    Q_INVOKABLE void open();

signals:
    void changed();
    void openingChanged();

private:
    QCoro::Task<> openFile(QString attachmentId);
    void setOpening(bool opening);

    QPointer<ScreenServices> m_services;
    std::shared_ptr<MediaUrlCache> m_urls;
    MessageRecord m_message;
    bool m_opening = false;
};

}  // namespace veltro
