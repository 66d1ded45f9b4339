#pragma once

#include "embedder.h"

namespace veltro::stub_engine {

// Records "Register <plugin>", noting when `registrar` belongs to another plug-in.
void RecordRegistration(const char* pluginName, embedder::PluginRegistrar* registrar);

}  // namespace veltro::stub_engine
