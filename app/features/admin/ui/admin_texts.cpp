/*
 * Formats failures, times and sizes for the admin screens.
 */
#include "features/admin/ui/admin_texts.h"

#include "core/api/api_exception.h"

namespace veltro::admin_texts {

QString errorText(std::exception_ptr error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is found. It must not be null.
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorMessage(std::exception_ptr error) {
    return QStringLiteral("Ошибка: ") + errorText(std::move(error));
}

QString dateTime(const std::optional<DateTime>& time) {
    if (!time) return QString();
    return time->toLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString bytes(qint64 count) {
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    const auto scaled = [count](qint64 unit, int decimals) {
        return QString::number(static_cast<double>(count) / static_cast<double>(unit), 'f',
                               decimals);
    };
    // Each limit belongs to the next unit: 1023 stays in bytes, while 1024 becomes "1.0 КБ". 1536
    // / 1024 gives "1.5 КБ"; from 1024³ on two decimals are shown, so 1610612736 gives "1.50 ГБ".
    if (count < kb) return QString::number(count) + QStringLiteral(" Б");
    if (count < mb) return scaled(kb, 1) + QStringLiteral(" КБ");
    if (count < gb) return scaled(mb, 1) + QStringLiteral(" МБ");
    return scaled(gb, 2) + QStringLiteral(" ГБ");
}

}  // namespace veltro::admin_texts
