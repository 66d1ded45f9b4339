// Outline fonts drawn without stem darkening on the thread that asked for it. Reached through
// symbols that a Qt or FreeType update could rename without a build error; the test notices.
#include "core/theme/glyph_rendering.h"

#include <QTest>

#include <dlfcn.h>

using namespace veltro;

namespace {

// The calling thread's FreeType setting, or -1 when it cannot be read.
int noStemDarkening() {
    using ThreadLibrary = void* (*)();
    using GetProperty = int (*)(void* library, const char* module, const char* name, void* value);
    const auto threadLibrary = reinterpret_cast<ThreadLibrary>(dlsym(RTLD_DEFAULT, "_Z14qt_getFreetypev"));
    const auto getProperty = reinterpret_cast<GetProperty>(dlsym(RTLD_DEFAULT, "FT_Property_Get"));
    if (!threadLibrary || !getProperty) return -1;
    unsigned char value = 0xFF;
    if (getProperty(threadLibrary(), "cff", "no-stem-darkening", &value) != 0) return -1;
    return value;
}

}  // namespace

class TestGlyphRendering : public QObject {
    Q_OBJECT
private slots:
    void turnsStemDarkeningOffForThisThread() {
        QCOMPARE(noStemDarkening(), 0);  // what Qt sets up
        useUndarkenedOutlineFonts();
        QCOMPARE(noStemDarkening(), 1);
        useUndarkenedOutlineFonts();  // twice is harmless
        QCOMPARE(noStemDarkening(), 1);
    }
};

QTEST_MAIN(TestGlyphRendering)
#include "test_glyph_rendering.moc"
