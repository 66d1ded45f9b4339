/*
 * Decodes reply bodies and rethrows request failures in the API client's mapped form.
 */
#include "features/admin/data/exact_json_call.h"

namespace veltro {

Json exactReplyBody(const HttpResponse& response) {
    // Whitespace alone counts as empty and gives null, not a decoding error.
    if (response.raw.trimmed().isEmpty()) return nullptr;
    std::optional<Json> decoded = decodeJson(response.raw);
    if (!decoded) throw JsonReadError("reply is not JSON");
    return std::move(*decoded);
}

QCoro::Task<void> replyIgnoredCall(QCoro::Task<HttpResponse> request) {
    try {
        co_await std::move(request);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

}  // namespace veltro
