#pragma once

#include "core/ui/screen_services.h"
#include "core/ui/submitting_state.h"

#include <QPointer>
#include <QQmlParserStatus>

namespace veltro {

// The common part of the sign-in and registration screens' state: the services the screen
// works with, and (through SubmittingState) the busy flag of a running submission and the
// screen-level error text. Made from QML, it finds the services of its engine; tests hand them
// in.
class FormScreenState : public SubmittingState, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit FormScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

protected:
    ScreenServices* services() const { return m_services; }

private:
    QPointer<ScreenServices> m_services;
};

}  // namespace veltro
