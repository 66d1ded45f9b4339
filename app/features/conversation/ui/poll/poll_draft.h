#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <variant>

namespace veltro {

// A new poll as the poll dialog hands it on: the question and options trimmed, blank options
// left out, at least two of them.
struct PollDraft {
    Q_GADGET
    QML_VALUE_TYPE(pollDraft)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QStringList options MEMBER options)
    Q_PROPERTY(bool multi MEMBER multi)
    Q_PROPERTY(bool anonymous MEMBER anonymous)
public:
    QString question;
    QStringList options;
    bool multi = false;
    bool anonymous = false;

    bool operator==(const PollDraft&) const = default;
};

// The draft of what the user wrote, or the error text to show: the question is checked first
// ("Введите вопрос"), then the number of options left ("Нужно минимум 2 варианта"). Texts have no
// length limit and repeated options are accepted.
std::variant<PollDraft, QString> pollDraftOf(const QString& question, const QStringList& options,
                                             bool multi, bool anonymous);

}  // namespace veltro
