#pragma once

#include "platform/web_address.h"

#include <QUrl>

namespace veltro::platform {

// Opens a web address with the system's default handler. Only http and https are opened.
class UrlOpener {
public:
    static constexpr const char* registrationName = "url_opener";
    virtual ~UrlOpener() = default;

    // False when the address was refused or could not be opened.
    virtual bool open(const QUrl& url) = 0;

    static bool isOpenable(const QUrl& url) { return isWebAddress(url); }
};

}  // namespace veltro::platform
