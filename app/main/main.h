#pragma once

#include "main/engine_host.h"

namespace veltro {

// The application's entry point: runs the start-up under the uncaught-error guard. Every error
// that nothing else catches is written as "veltro startup/uncaught error: " and the process
// goes on.
void main(const EngineHost& host);

}  // namespace veltro
