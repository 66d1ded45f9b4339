/*
 * Awaits a request, drops its reply and rethrows failures through mapError as ApiException.
 */
#include "core/api/api_call.h"

namespace veltro {

QCoro::Task<void> apiCall(QCoro::Task<QJsonValue> request) {
    try {
        co_await std::move(request);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

}  // namespace veltro
