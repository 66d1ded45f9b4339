// Names and captions other people wrote, made safe to show: their writing-direction controls are
// taken out, so "report<RLO>exe.txt" cannot pass itself off as "reporttxt.exe" and a name cannot
// turn around what is drawn after it on the same line.
#pragma once

#include <QString>

namespace veltro {

// True for the embedding, override and isolate controls (U+202A-U+202E, U+2066-U+2069) and the
// direction marks (U+200E, U+200F, U+061C).
bool isDirectionControl(QChar c);

// `text` without any of them.
QString withoutDirectionControls(const QString& text);

}  // namespace veltro
