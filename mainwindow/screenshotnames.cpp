/*
 * Gives each screenshot a free file name built from its packed time. Taken looks in the pending
 * set as well as on disk, because a name returned by Take has no file until the shot is written.
 */
#include "mainwindow/screenshotnames.h"

#include <QDir>
#include <QFileInfo>

namespace zelto {

std::int32_t PackedDosDateTime(const QDateTime& tWhen)
{
    const QDate d = tWhen.date();
    const QTime t = tWhen.time();
    // In 2024 the year field is 44; from 2044 it reaches 64, which sets bit 31, so the signed
    // result and the number in the name turn negative.
    const std::uint32_t nPacked = (static_cast<std::uint32_t>(d.year() - 1980) << 25) |
        (static_cast<std::uint32_t>(d.month()) << 21) | (static_cast<std::uint32_t>(d.day()) << 16) |
        (static_cast<std::uint32_t>(t.hour()) << 11) | (static_cast<std::uint32_t>(t.minute()) << 5) |
        static_cast<std::uint32_t>(t.second() / 2);
    return static_cast<std::int32_t>(nPacked);
}

QString TScreenShotNames::Take(const QString& sFolder, const QDateTime& tWhen)
{
    // Written shots need no remembering: the disk answers for them.
    for (auto it = m_yPending.begin(); it != m_yPending.end();)
        it = QFileInfo::exists(*it) ? m_yPending.erase(it) : std::next(it);

    const QString sStem = QStringLiteral("ScreenShot_") + QString::number(PackedDosDateTime(tWhen));
    QString sName = sStem + QStringLiteral(".png");
    for (int n = 2; Taken(sFolder, sName); ++n)
        sName = sStem + QStringLiteral("_%1.png").arg(n);
    m_yPending.insert(QDir(sFolder).filePath(sName));
    return sName;
}

bool TScreenShotNames::Taken(const QString& sFolder, const QString& sName) const
{
    const QString sPath = QDir(sFolder).filePath(sName);
    return m_yPending.contains(sPath) || QFileInfo::exists(sPath);
}

} // namespace zelto
