/*
 * Picks a form's error text by rethrowing the stored exception, so that the catch clauses can tell
 * its type.
 */
#include "features/auth/ui/submission_error.h"

#include "core/api/api_exception.h"

namespace veltro {

QString submissionErrorText(std::exception_ptr error, const QString& otherwise) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.humanMessage();
    } catch (...) {
        return otherwise;
    }
}

}  // namespace veltro
