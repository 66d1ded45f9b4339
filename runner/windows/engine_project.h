#pragma once

#include <string>

#include "embedder.h"

namespace veltro::win {

// The engine's start record for the files under `baseFolder`, which the engine resolves against
// the program's own folder.
embedder::EngineProject MakeEngineProject(const std::wstring& baseFolder);

}  // namespace veltro::win
