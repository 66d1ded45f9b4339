#pragma once

#include <QString>

#include <exception>

namespace veltro {

// The text the account dialogs show for a failure: "Неверный пароль" for a refused password,
// otherwise the general retry text.
QString accountDialogErrorText(std::exception_ptr error);

}  // namespace veltro
