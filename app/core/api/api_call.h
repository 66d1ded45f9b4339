#pragma once

#include "core/api/api_client.h"

#include <QCoroTask>
#include <QJsonValue>

#include <type_traits>
#include <utility>

namespace veltro {

// The one place where a REST call's failures become ApiException: a feature API hands over its
// request (a task of ApiClient::http()) and the reader of the reply, and every failure of either
// (an HTTP error, a time-out, a reply the reader rejects) reaches the caller as mapError's
// ApiException. The API methods stay plain functions: no wrapper of their own, no co_await.
template <typename Read>
auto apiCall(QCoro::Task<QJsonValue> request, Read read)
    -> QCoro::Task<std::invoke_result_t<Read&, const QJsonValue&>> {
    try {
        const QJsonValue reply = co_await std::move(request);
        co_return read(reply);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

// A call whose reply is not read.
QCoro::Task<void> apiCall(QCoro::Task<QJsonValue> request);

}  // namespace veltro
