/*
 * Collects in `opened` the URLs that pass `isOpenable` while `refuse` is off; a refused URL
 * returns false and is not recorded.
 */
#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace veltro::test {

class FakeUrlOpener final : public platform::UrlOpener {
public:
    QList<QUrl> opened;
    bool refuse = false;  // the system cannot open anything
    bool open(const QUrl& url) override {
        if (refuse || !isOpenable(url)) return false;
        opened << url;
        return true;
    }
};

}  // namespace veltro::test
