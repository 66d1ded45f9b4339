#pragma once

#include "platform/url_opener.h"

#include <QString>

#include <stdexcept>

namespace veltro {

class OpenUrlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Hands a web address to the system's default handler. Only http and https addresses with a
// host are opened: anything else, and a refusal of the system, fails with OpenUrlError.
void openUrl(platform::UrlOpener* opener, const QString& url);

}  // namespace veltro
