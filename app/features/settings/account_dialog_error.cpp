/*
 * Rethrows the stored failure, which must not be null, to get at its text, then looks for
 * invalid_credentials anywhere in it; failures of unknown type leave the text empty and get the
 * retry wording.
 */
#include "features/settings/account_dialog_error.h"

#include "core/api/api_exception.h"

namespace veltro {

QString accountDialogErrorText(std::exception_ptr error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        text = e.toString();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return text.contains(QLatin1String("invalid_credentials"))
               ? QStringLiteral("Неверный пароль")
               : QStringLiteral("Ошибка. Попробуйте ещё раз");
}

}  // namespace veltro
