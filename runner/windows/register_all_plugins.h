#pragma once

#include "embedder.h"

namespace veltro::win {

// Registers every platform plug-in with `engine`, in the order the application expects.
void RegisterAllPlugins(embedder::Engine* engine);

}  // namespace veltro::win
