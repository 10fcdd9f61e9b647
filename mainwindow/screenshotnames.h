#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>

namespace zelto {

// Local date and time packed as an MS-DOS date-time value (two-second steps), read as a signed number.
std::int32_t PackedDosDateTime(const QDateTime& tWhen);

// Names of screenshot files: "ScreenShot_" + the packed date and time + ".png". Two shots within one
// two-second step would share that name and the later would replace the earlier, so a name that is taken
// on disk, or handed out and not yet written, gets "_2", "_3", ... before ".png".
class TScreenShotNames {
public:
    // The file name (without folder) for a shot taken at tWhen into sFolder.
    QString Take(const QString& sFolder, const QDateTime& tWhen);

private:
    bool Taken(const QString& sFolder, const QString& sName) const;
    QSet<QString> m_yPending; // full paths handed out whose files have not appeared yet
};

} // namespace zelto
