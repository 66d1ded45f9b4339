#pragma once

#include <QString>

#include <exception>

namespace veltro {

inline const QString kSomethingWentWrong = QStringLiteral("Что-то пошло не так");

// The text a form shows for a failed submission: the server's message for an ApiException,
// `otherwise` for anything else.
QString submissionErrorText(std::exception_ptr error,
                            const QString& otherwise = kSomethingWentWrong);

}  // namespace veltro
