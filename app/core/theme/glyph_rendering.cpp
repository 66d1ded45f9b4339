#include "core/theme/glyph_rendering.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

namespace veltro {

void useUndarkenedOutlineFonts() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Looked up rather than linked: the thread's FreeType library is reached through a function
    // of Qt's that no public header declares, and a Qt without it simply keeps its defaults.
    using ThreadLibrary = void* (*)();
    using SetProperty = int (*)(void* library, const char* module, const char* name, const void* value);
    const auto threadLibrary = reinterpret_cast<ThreadLibrary>(dlsym(RTLD_DEFAULT, "_Z14qt_getFreetypev"));
    const auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "FT_Property_Set"));
    if (!threadLibrary || !setProperty) return;
    void* library = threadLibrary();
    if (!library) return;
    const unsigned char noStemDarkening = 1;  // an FT_Bool
    setProperty(library, "cff", "no-stem-darkening", &noStemDarkening);
#endif
}

}  // namespace veltro
