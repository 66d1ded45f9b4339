#pragma once

#include "core/api/api_client.h"
#include "core/data/json_read.h"

#include <QCoroTask>

#include <type_traits>
#include <utility>

namespace veltro {

// The reply body decoded from its raw bytes, so that 5 and 5.0 stay apart (Qt's JSON classes
// keep every number as a double). An empty body is null; a body that is not JSON throws
// JsonReadError.
Json exactReplyBody(const HttpResponse& response);

// As apiCall (core/api/api_call.h), for replies read with exact numbers: every failure of the
// request or of `read` reaches the caller as ApiClient::mapError's ApiException.
template <typename Read>
auto exactJsonCall(QCoro::Task<HttpResponse> request, Read read)
    -> QCoro::Task<std::invoke_result_t<Read&, const Json&>> {
    try {
        const HttpResponse response = co_await std::move(request);
        const Json body = exactReplyBody(response);
        co_return read(body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

// A call whose reply is not read: only its failures count, mapped as above.
QCoro::Task<void> replyIgnoredCall(QCoro::Task<HttpResponse> request);

}  // namespace veltro
