#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace veltro::test {

class FakeUrlOpener final : public platform::UrlOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        if (!isOpenable(url)) return false;
        opened << url;
        return true;
    }
};

}  // namespace veltro::test
