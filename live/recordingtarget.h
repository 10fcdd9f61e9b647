#pragma once

#include <QString>

namespace zelto {

// The file a recording goes into, from the name chosen in the save dialog: with the "Video Files (mp4)"
// entry the extension is replaced by ".mp4" (added when there is none); with "All Files" the name stays.
QString RecordingTarget(const QString& sChosen, bool bVideoFilter);

// Where a recording goes on after its camera was reopened: the first file's name with "_2", "_3", ...
// before the extension, the first such name that does not exist yet.
QString RecordingContinuation(const QString& sFirst);

} // namespace zelto
