#pragma once

#include <QString>

namespace veltro::test {

// Moves this process into a network namespace of its own whose one interface, loopback, is up:
// a host with no network but 127.0.0.1 and ::1. Call it first in main, before any thread
// starts (a thread keeps the namespace it was started in; a user namespace takes a process of
// one thread). Answers why it could not; empty when done.
QString enterLoopbackOnlyNetwork();

}  // namespace veltro::test
