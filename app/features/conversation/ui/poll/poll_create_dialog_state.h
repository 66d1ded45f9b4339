#pragma once

#include "features/conversation/ui/poll/poll_draft.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

namespace veltro {

// What the poll dialog holds while it is open: the question, 2 to 10 options, the two switches
// and the error of the last refused "Создать". Nothing survives the dialog: each opening makes a
// new one.
class PollCreateDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    // Changes only when an option is added or removed; typing into one changes its text alone
    // (optionText), so that the fields keep their focus.
    Q_PROPERTY(int optionCount READ optionCount NOTIFY optionCountChanged)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY optionCountChanged)
    Q_PROPERTY(bool canRemoveOption READ canRemoveOption NOTIFY optionCountChanged)
    Q_PROPERTY(bool multi READ multi WRITE setMulti NOTIFY multiChanged)
    Q_PROPERTY(bool anonymous READ anonymous WRITE setAnonymous NOTIFY anonymousChanged)
    // "" while there is none; it stays until the next refused submit replaces it.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    static constexpr int kMinOptions = 2;
    static constexpr int kMaxOptions = 10;

    explicit PollCreateDialogState(QObject* parent = nullptr);

    QString question() const { return m_question; }
    void setQuestion(const QString& question);
    int optionCount() const { return int(m_options.size()); }
    bool canAddOption() const { return optionCount() < kMaxOptions; }
    bool canRemoveOption() const { return optionCount() > kMinOptions; }
    bool multi() const { return m_multi; }
    void setMulti(bool multi);
    bool anonymous() const { return m_anonymous; }
    void setAnonymous(bool anonymous);
    QString error() const { return m_error; }
    QStringList optionTexts() const { return m_options; }

    Q_INVOKABLE QString optionText(int index) const;
    Q_INVOKABLE void setOptionText(int index, const QString& text);
    // An empty option at the end, while there are fewer than 10.
    Q_INVOKABLE void addOption();
    // Takes out that option while there are more than 2; the ones below move up.
    Q_INVOKABLE void removeOption(int index);
    // Emits `created` with the draft, or sets the error and keeps the dialog open.
    Q_INVOKABLE void submit();

signals:
    void questionChanged();
    void optionCountChanged();
    void multiChanged();
    void anonymousChanged();
    void errorChanged();
    void created(const veltro::PollDraft& draft);

private:
    QString m_question;
    QStringList m_options;
    bool m_multi = false;
    bool m_anonymous = false;
    QString m_error;
};

}  // namespace veltro
