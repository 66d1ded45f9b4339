#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace veltro {

// The one way to start asynchronous work that nothing awaits. The task runs at once; an error
// that escapes it is reported as an uncaught error, or, when `onError` is given, handed to it
// (a best-effort step writes its own debug line there).
void startDetached(QCoro::Task<void> task,
                   std::function<void(const QString& error)> onError = nullptr);

}  // namespace veltro
