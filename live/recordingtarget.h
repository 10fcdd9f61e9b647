#pragma once

#include <QDateTime>
#include <QString>

namespace zelto {

// The file a recording goes into, from the name chosen in the save dialog: with the "Video Files (mp4)"
// entry the extension is replaced by ".mp4" (added when there is none); with "All Files" the name stays.
QString RecordingTarget(const QString& sChosen, bool bVideoFilter);

// Where a recording goes on after its camera was reopened: the first file's name with "_2", "_3", ...
// before the extension, the first such name that does not exist yet.
QString RecordingContinuation(const QString& sFirst);

// The name the save dialog offers for a recording of the tab titled sTitle, begun at tWhen: the camera's
// name made fit for a file name, the date and time, ".mp4". A tab titled by an address gives only its
// host, so that no user name or password ends up on disk; one titled by a video file drops the extension.
QString RecordingSuggestion(const QString& sTitle, const QDateTime& tWhen);

// Whether a new file can be made in the folder sFolder.
bool FolderTakesFiles(const QString& sFolder);

// Where the save dialog of a recording opens: the folder used last while a file can still be made there,
// else the user's Videos folder, else the home folder.
QString RecordingStartFolder(const QString& sLastUsed);

} // namespace zelto
