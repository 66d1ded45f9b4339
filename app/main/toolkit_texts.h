#pragma once

class QObject;

namespace veltro {

// Puts the toolkit's own texts (the file chooser, its standard buttons) in Russian, as the
// screens are, from the toolkit's catalogues installed on the system; the translator belongs to
// `owner` and leaves with it. Without a Russian catalogue they stay English, with a warning.
void installToolkitTexts(QObject* owner);

}  // namespace veltro
