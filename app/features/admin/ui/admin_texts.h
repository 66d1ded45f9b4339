#pragma once

#include "core/data/date_time.h"

#include <QString>

#include <exception>
#include <optional>

namespace veltro::admin_texts {

// A failure's text form: for ApiException its code and message, else what it says.
QString errorText(std::exception_ptr error);
// What an action's failure shows: "Ошибка: " and the text form.
QString errorMessage(std::exception_ptr error);
// Local date and time as YYYY-MM-DD HH:MM:SS; empty when absent.
QString dateTime(const std::optional<DateTime>& time);
// A size in bytes: "1023 Б", "1.5 КБ", "1.0 МБ", "1.00 ГБ".
QString bytes(qint64 count);

}  // namespace veltro::admin_texts
