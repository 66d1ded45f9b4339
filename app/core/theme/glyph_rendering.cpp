#include "core/theme/glyph_rendering.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

namespace veltro {

namespace {

constexpr const char* kModule = "cff";
constexpr const char* kProperty = "no-stem-darkening";

// The calling thread's FreeType library and its property calls, looked up rather than linked:
// the library is reached through a function of Qt's that no public header declares, and a Qt
// without it simply keeps its defaults.
struct ThreadFreetype {
    using Library = void* (*)();
    using SetProperty = int (*)(void* library, const char* module, const char* name,
                                const void* value);
    using GetProperty = int (*)(void* library, const char* module, const char* name, void* value);
    void* library = nullptr;
    SetProperty set = nullptr;
    GetProperty get = nullptr;

    ThreadFreetype() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        const auto threadLibrary =
            reinterpret_cast<Library>(dlsym(RTLD_DEFAULT, "_Z14qt_getFreetypev"));
        set = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "FT_Property_Set"));
        get = reinterpret_cast<GetProperty>(dlsym(RTLD_DEFAULT, "FT_Property_Get"));
        if (threadLibrary && set && get) library = threadLibrary();
#endif
    }
};

}  // namespace

void useUndarkenedOutlineFonts() {
    const ThreadFreetype freetype;
    if (!freetype.library) return;
    const unsigned char noStemDarkening = 1;  // an FT_Bool
    freetype.set(freetype.library, kModule, kProperty, &noStemDarkening);
}

std::optional<bool> outlineFontsUndarkened() {
    const ThreadFreetype freetype;
    if (!freetype.library) return std::nullopt;
    unsigned char noStemDarkening = 0;
    if (freetype.get(freetype.library, kModule, kProperty, &noStemDarkening) != 0)
        return std::nullopt;
    return noStemDarkening != 0;
}

}  // namespace veltro
