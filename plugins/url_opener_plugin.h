/*
 * Hands a URL to the desktop's handler only if isOpenable accepts it; otherwise returns false.
 */
#pragma once

#include "platform/url_opener.h"

#include <QDesktopServices>

namespace veltro::plugins {

class DesktopUrlOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl& url) override {
        return isOpenable(url) && QDesktopServices::openUrl(url);
    }
};

}  // namespace veltro::plugins
