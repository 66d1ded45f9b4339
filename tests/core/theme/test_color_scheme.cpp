// The colour scheme drawn from the seed: the hue-chroma-tone space and every role in both
// brightnesses.
#include "core/theme/color_scheme.h"
#include "core/theme/hct.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>

using namespace veltro;

namespace {
// Checks the colour conversion first and then the schemes built from a seed. Hct is tried in both
// directions, and ColorScheme::fromSeed is held against fixed values for two seeds. Roles are read
// by property name through the meta-object, so the tag of a table row selects the colour it
// checks, and a separate test walks the same meta-object for colours nobody listed. A misspelt
// name gives an invalid QColor, whose rgba is opaque black; no row expects that, so the mistake
// shows up as a mismatch.
QColor roleOf(const ColorScheme& scheme, const char* name) {
    const auto& meta = ColorScheme::staticMetaObject;
    return meta.property(meta.indexOfProperty(name)).readOnGadget(&scheme).value<QColor>();
}
}  // namespace

class TestColorScheme : public QObject {
    Q_OBJECT
private slots:
    // Hue, chroma and tone of the sRGB primaries, as the appearance model gives them.
    void hctOfPrimaries_data() {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.358 << 53.233;
        QTest::newRow("green") << 0xFF00FF00u << 142.140 << 108.410 << 87.737;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.231 << 32.303;
        QTest::newRow("seed") << ColorScheme::kSeed << 259.799 << 65.152 << 59.119;
    }
    void hctOfPrimaries() {
        QFETCH(QRgb, color);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const auto hct = Hct::fromColor(QColor::fromRgba(color));
        // The expected values carry three decimals, so their own rounding takes up to 0.0005 of
        // the 0.001 allowed. The message prints a fourth decimal to show how near a miss was.
        QVERIFY2(qAbs(hct.hue - hue) < 0.001, qPrintable(QString::number(hct.hue, 'f', 4)));
        QVERIFY2(qAbs(hct.chroma - chroma) < 0.001,
                 qPrintable(QString::number(hct.chroma, 'f', 4)));
        QVERIFY2(qAbs(hct.tone - tone) < 0.001, qPrintable(QString::number(hct.tone, 'f', 4)));
        // Back from its own hue, chroma and tone, a colour in gamut is itself.
        QCOMPARE(Hct::toColor(hct.hue, hct.chroma, hct.tone).rgba(), color);
    }
    // Hue and tone must survive a request that no sRGB colour can meet; chroma is what gives way.
    void chromaBeyondTheGamutIsReduced() {
        // The hue is the seed's, from the table above.
        const auto color = Hct::toColor(259.799, 200.0, 50.0);
        const auto hct = Hct::fromColor(color);
        QVERIFY(qAbs(hct.hue - 259.799) < 1.0);
        QVERIFY(qAbs(hct.tone - 50.0) < 0.5);
        // The upper limit alone would accept a plain grey; the lower one makes sure chroma is cut
        // back only part of the way.
        QVERIFY(hct.chroma < 200.0 && hct.chroma > 40.0);
        // At the ends of the tone scale the other two values stop mattering: tone 100 is white,
        // and tone 0 is black even with a chroma of 30 asked for.
        QCOMPARE(Hct::toColor(0, 0, 100).rgba(), 0xFFFFFFFFu);
        QCOMPARE(Hct::toColor(120, 30, 0).rgba(), 0xFF000000u);
    }

    // Expected values from tests/core/theme/color_scheme_reference.py, which computes the
    // appearance model, the tone solving and the tonal-spot roles on its own in Python.
    void rolesOfTheSeed_data() {
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("primary") << 0xFF3D5F90u << 0xFFA6C8FFu;
        QTest::newRow("onPrimary") << 0xFFFFFFFFu << 0xFF02315Eu;
        QTest::newRow("primaryContainer") << 0xFFD5E3FFu << 0xFF234776u;
        QTest::newRow("onPrimaryContainer") << 0xFF001C3Bu << 0xFFD5E3FFu;
        // The mirror of primary: its light value A6C8FF is primary's dark one, and its dark value
        // 3D5F90 is primary's light one. Mixing up the brightnesses therefore breaks both rows.
        QTest::newRow("inversePrimary") << 0xFFA6C8FFu << 0xFF3D5F90u;
        QTest::newRow("secondary") << 0xFF555F71u << 0xFFBDC7DCu;
        QTest::newRow("onSecondary") << 0xFFFFFFFFu << 0xFF273141u;
        QTest::newRow("secondaryContainer") << 0xFFD9E3F8u << 0xFF3D4758u;
        QTest::newRow("onSecondaryContainer") << 0xFF121C2Bu << 0xFFD9E3F8u;
        QTest::newRow("tertiary") << 0xFF6E5676u << 0xFFDABDE2u;
        QTest::newRow("onTertiary") << 0xFFFFFFFFu << 0xFF3D2846u;
        QTest::newRow("tertiaryContainer") << 0xFFF7D8FFu << 0xFF553F5Du;
        QTest::newRow("onTertiaryContainer") << 0xFF27142Fu << 0xFFF7D8FFu;
        QTest::newRow("error") << 0xFFBA1A1Au << 0xFFFFB4ABu;
        QTest::newRow("onError") << 0xFFFFFFFFu << 0xFF690005u;
        QTest::newRow("errorContainer") << 0xFFFFDAD6u << 0xFF93000Au;
        QTest::newRow("onErrorContainer") << 0xFF410002u << 0xFFFFDAD6u;
        QTest::newRow("surface") << 0xFFF9F9FFu << 0xFF111318u;
        QTest::newRow("onSurface") << 0xFF191C20u << 0xFFE1E2E9u;
        // Plain surface equals surfaceBright in light (F9F9FF) and surfaceDim in dark (111318), so
        // these two rows also fix which end it takes in each brightness.
        QTest::newRow("surfaceDim") << 0xFFD9DAE0u << 0xFF111318u;
        QTest::newRow("surfaceBright") << 0xFFF9F9FFu << 0xFF37393Eu;
        // From lowest to highest the five containers move away from the extreme: in light they
        // darken from FFFFFF to E1E2E9, in dark they lighten from 0C0E13 to 32353A.
        QTest::newRow("surfaceContainerLowest") << 0xFFFFFFFFu << 0xFF0C0E13u;
        QTest::newRow("surfaceContainerLow") << 0xFFF3F3FAu << 0xFF191C20u;
        QTest::newRow("surfaceContainer") << 0xFFEDEDF4u << 0xFF1D2024u;
        QTest::newRow("surfaceContainerHigh") << 0xFFE7E8EEu << 0xFF282A2Fu;
        QTest::newRow("surfaceContainerHighest") << 0xFFE1E2E9u << 0xFF32353Au;
        QTest::newRow("onSurfaceVariant") << 0xFF43474Eu << 0xFFC4C6CFu;
        QTest::newRow("inverseSurface") << 0xFF2E3035u << 0xFFE1E2E9u;
        QTest::newRow("inverseOnSurface") << 0xFFF0F0F7u << 0xFF2E3035u;
        QTest::newRow("outline") << 0xFF74777Fu << 0xFF8D9199u;
        QTest::newRow("outlineVariant") << 0xFFC4C6CFu << 0xFF43474Eu;
    }
    void rolesOfTheSeed() {
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        // The row's tag must be spelt exactly like the property, because it is what roleOf looks
        // up.
        const char* role = QTest::currentDataTag();
        const auto seed = QColor::fromRgba(ColorScheme::kSeed);
        // Compared as hexadecimal text so that a failure prints ff3d5f90 and not a decimal number.
        QCOMPARE(QString::number(roleOf(ColorScheme::fromSeed(seed, false), role).rgba(), 16),
                 QString::number(light, 16));
        QCOMPARE(QString::number(roleOf(ColorScheme::fromSeed(seed, true), role).rgba(), 16),
                 QString::number(dark, 16));
    }
    // Notices a colour added to ColorScheme without a reference value. The names below are a
    // separate copy of the tags in rolesOfTheSeed_data, so a new role needs a row there as well as
    // a name here.
    void everyRoleIsInTheTable() {
        QSet<QString> tabled;
        for (const char* name : {"primary",
                                 "onPrimary",
                                 "primaryContainer",
                                 "onPrimaryContainer",
                                 "inversePrimary",
                                 "secondary",
                                 "onSecondary",
                                 "secondaryContainer",
                                 "onSecondaryContainer",
                                 "tertiary",
                                 "onTertiary",
                                 "tertiaryContainer",
                                 "onTertiaryContainer",
                                 "error",
                                 "onError",
                                 "errorContainer",
                                 "onErrorContainer",
                                 "surface",
                                 "onSurface",
                                 "surfaceDim",
                                 "surfaceBright",
                                 "surfaceContainerLowest",
                                 "surfaceContainerLow",
                                 "surfaceContainer",
                                 "surfaceContainerHigh",
                                 "surfaceContainerHighest",
                                 "onSurfaceVariant",
                                 "inverseSurface",
                                 "inverseOnSurface",
                                 "outline",
                                 "outlineVariant"})
            tabled.insert(QString::fromLatin1(name));
        const auto& meta = ColorScheme::staticMetaObject;
        // Starts at the offset to look only at properties ColorScheme declares itself, not at
        // inherited ones.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const auto property = meta.property(i);
            // Properties of other types are passed over. The missing role's name is the failure
            // message, and the first one found ends the test.
            if (property.metaType() == QMetaType::fromType<QColor>())
                QVERIFY2(tabled.contains(QString::fromLatin1(property.name())), property.name());
        }
    }
    // The design system's default seed, whose tonal-spot primary its theme tools publish.
    void defaultSeedOfTheDesignSystem() {
        const auto scheme = ColorScheme::fromSeed(QColor::fromRgba(0xFF6750A4), false);
        // The seed is not copied into the scheme: 6750A4 goes in and primary comes out as 65558F.
        QCOMPARE(scheme.primary.rgba(), 0xFF65558Fu);
        QCOMPARE(scheme.secondary.rgba(), 0xFF625B71u);
        QCOMPARE(scheme.secondaryContainer.rgba(), 0xFFE8DEF8u);
        QCOMPARE(scheme.onSurface.rgba(), 0xFF1D1B20u);
        QCOMPARE(scheme.surfaceContainerHighest.rgba(), 0xFFE6E0E9u);
        QCOMPARE(scheme.inverseSurface.rgba(), 0xFF322F35u);
        QCOMPARE(scheme.inverseOnSurface.rgba(), 0xFFF5EFF7u);
        // The same value as in the table for the app's seed, so the error colour stays put when
        // the seed changes.
        QCOMPARE(scheme.error.rgba(), 0xFFBA1A1Au);
    }
};

// QColor is a plain value, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestColorScheme)
#include "test_color_scheme.moc"
