#pragma once

#include <QSize>
#include <QString>

namespace veltro::test {

// A test video made by ffmpeg's test source at `path` (the container follows the suffix:
// .mp4, .webm, .mov...), with a 440 Hz tone as its sound when `withSound`; false when ffmpeg
// failed.
bool makeVideo(const QString& path, QSize size, double seconds, bool withSound = false);

// A recording of a 440 Hz tone at `path` (AAC in .m4a); false when ffmpeg failed.
bool makeSound(const QString& path, double seconds);

// A photo of `size` with a colour gradient (compresses like a real one, not to nothing) written
// as JPEG or PNG after the suffix; false on failure.
bool makePicture(const QString& path, QSize size);

// A voice message as the recorder makes one: a 440 Hz tone of `seconds`, AAC-LC at 44.1 kHz,
// one channel, in MP4 (ffmpeg); false when ffmpeg failed.
bool makeVoiceClip(const QString& path, double seconds);

}  // namespace veltro::test
