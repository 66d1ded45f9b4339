/*
 * Builds the engine's start record by joining the base folder with fixed names; the entry point
 * and its arguments stay empty.
 */
#include "engine_project.h"

namespace veltro::win {

embedder::EngineProject MakeEngineProject(const std::wstring& baseFolder) {
    embedder::EngineProject project;
    project.assetsPath = baseFolder + L"\\" + embedder::kAssetsFolderName;
    project.icuDataPath = baseFolder + L"\\icudtl.dat";
    project.aotLibraryPath = baseFolder + L"\\app.so";
    return project;
}

}  // namespace veltro::win
