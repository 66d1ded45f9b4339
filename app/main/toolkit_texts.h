#pragma once

class QObject;
class QTranslator;

namespace veltro {

// Puts the toolkit's own texts (the file chooser, its standard buttons) in Russian, as the
// screens are, from the toolkit's catalogues installed on the system. The translator belongs
// to `owner` and leaves with it; null when the system has no Russian catalogue, and the
// toolkit's texts stay English.
QTranslator* installToolkitTexts(QObject* owner);

}  // namespace veltro
