#pragma once

#include <QString>

#include <exception>

namespace veltro {

// Writes "veltro startup/uncaught error: " with the error and a stack trace. Every error that
// nothing else catches ends here; the process goes on.
void reportUncaughtError(const QString& error);
void reportUncaughtError(std::exception_ptr error);

// The text form of an exception, for debug lines.
QString describeException(std::exception_ptr error);

}  // namespace veltro
