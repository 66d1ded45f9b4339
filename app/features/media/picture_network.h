#pragma once

class QNetworkAccessManager;

namespace veltro {

// The network that pictures on the web are fetched through: one for the process, living on a
// thread of its own, so that sending the requests and taking in their replies costs the UI
// thread nothing while a list scrolls pictures in. Made on first use, from any thread; it stops
// with the application.
QNetworkAccessManager* pictureNetwork();

}  // namespace veltro
