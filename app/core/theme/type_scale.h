#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace veltro {

// The named text sizes every screen draws with (QML: `Theme.type.bodyMedium`), in logical pixels
// unless the name ends in "Points". Only sizes: each text keeps its own weight. The design
// system's roles share sizes (a title and a body text of 16); where a size has two names, the
// title or label name is for weighted text. No QML file may give a font size as a number
// (cmake/check_qml_font_sizes.cmake).
class TypeScale {
    Q_GADGET
    QML_VALUE_TYPE(typeScale)
    Q_PROPERTY(int badge MEMBER badge CONSTANT)
    Q_PROPERTY(int labelSmall MEMBER labelSmall CONSTANT)
    Q_PROPERTY(int bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(int labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(int subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(int bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(int titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(int message MEMBER message CONSTANT)
    Q_PROPERTY(int rowTitle MEMBER rowTitle CONSTANT)
    Q_PROPERTY(int bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(int titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(int panelTitle MEMBER panelTitle CONSTANT)
    Q_PROPERTY(int heading MEMBER heading CONSTANT)
    Q_PROPERTY(int folderEmoji MEMBER folderEmoji CONSTANT)
    Q_PROPERTY(int titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(int headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(int headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(int headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(int logo MEMBER logo CONSTANT)
    Q_PROPERTY(int display MEMBER display CONSTANT)
    Q_PROPERTY(int mediaCaptionPoints MEMBER mediaCaptionPoints CONSTANT)
    Q_PROPERTY(int mediaTextPoints MEMBER mediaTextPoints CONSTANT)
public:
    int badge = 10;        // counts in small badges
    int labelSmall = 11;   // the smallest captions
    int bodySmall = 12;    // times, hints under fields, quoted lines
    int labelMedium = 12;  // weighted 12: names over bubbles, counts, dividers
    int subtitle = 13;     // second lines of rows, field labels, section headers
    int bodyMedium = 14;   // running text
    int titleSmall = 14;   // weighted 14: small headings, chips
    int message = 15;      // message text, list rows, search fields
    int rowTitle = 15;     // weighted 15: titles in rows and bubbles
    int bodyLarge = 16;    // text typed into fields and the composer
    int titleMedium = 16;  // weighted 16: button labels, names in lists
    int panelTitle = 18;   // the chat list panel's title, empty-state titles
    int heading = 20;      // headings of dialogs, sheets and info screens
    int folderEmoji = 20;  // a folder's emoji in the rail
    int titleLarge = 22;   // top bar and dialog titles
    int headlineSmall = 24;
    int headlineMedium = 28;
    int headlineLarge = 32;
    int logo = 34;     // the logo tile's monogram
    int display = 44;  // the call screen's initial
    // The few texts over media and in media bubbles that are sized in points.
    int mediaCaptionPoints = 11;
    int mediaTextPoints = 12;
};

}  // namespace veltro
