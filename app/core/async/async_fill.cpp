/*
 * Turns a caught failure into text by rethrowing it, which needs a non-null pointer; an
 * ApiException gives its own message.
 */
#include "core/async/async_fill.h"

#include "core/api/api_exception.h"

namespace veltro {

QString asyncErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace veltro
