/*
 * Decides whether one more player fits by comparing what the system and this process use with
 * fixed allowances per player. Shortage asks about memory, threads and memory maps, and each check
 * reads its figures afresh on every call. The small readers at the end turn a failed read into
 * kUnknown, which a check has to test for before it does arithmetic.
 */
#include "mainwindow/playerroom.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qint64 kUnknown = -1;

QString readAll(const QString& sPath)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

TPlayerRoom::TPlayerRoom(const QString& sProcFolder) : m_sProcFolder(sProcFolder)
{
}

QString TPlayerRoom::Shortage() const
{
    // All three checks run before the loop starts; their order only decides which shortage is told
    // when several apply.
    for (const QString& sShortage : {MemoryShortage(), ThreadShortage(), MapShortage()})
        if (!sShortage.isEmpty())
            return sShortage;
    return QString();
}

QString TPlayerRoom::MemoryShortage() const
{
    const qint64 nAvailableKb = ValueAfter(QStringLiteral("meminfo"), QStringLiteral("MemAvailable:"));
    // The bound is 262144 + 65536 = 327680 kB: exactly that much passes, while 327679 is short and
    // is shown as 319 MB.
    if (nAvailableKb == kUnknown || nAvailableKb >= kReservedMemoryKb + kPlayerMemoryKb)
        return QString();
    return QCoreApplication::translate("TPlayerRoom", "свободната памет (%1 MB) не стига за още един плейър.")
        .arg(nAvailableKb / 1024);
}

QString TPlayerRoom::ThreadShortage() const
{
    // With a limit of 1000, 468 threads still pass, as 468 + 32 = 500, and 469 do not.
    const qint64 nThreads = ValueAfter(QStringLiteral("self/status"), QStringLiteral("Threads:"));
    const qint64 nLimit = SmallestThreadLimit();
    // Half of the limit is left to the rest of the user's programs.
    if (nThreads == kUnknown || nLimit == kUnknown || nThreads + kPlayerThreads <= nLimit / 2)
        return QString();
    return QCoreApplication::translate("TPlayerRoom", "програмата вече има %1 нишки при граница %2.")
        .arg(nThreads)
        .arg(nLimit);
}

QString TPlayerRoom::MapShortage() const
{
    const qint64 nMaps = LineCount(QStringLiteral("self/maps"));
    const qint64 nLimit = NumberIn(QStringLiteral("sys/vm/max_map_count"));
    // An eighth of the limit stays free: of 8000 maps 7000 may be used, so 6500 pass and 6501 do
    // not.
    if (nMaps == kUnknown || nLimit == kUnknown || nMaps + kPlayerMaps <= nLimit - nLimit / 8)
        return QString();
    return QCoreApplication::translate("TPlayerRoom", "програмата вече има %1 области на паметта при граница %2.")
        .arg(nMaps)
        .arg(nLimit);
}

qint64 TPlayerRoom::SmallestThreadLimit() const
{
    QList<qint64> yLimits = {NumberIn(QStringLiteral("sys/kernel/threads-max")),
        NumberIn(QStringLiteral("sys/kernel/pid_max")),
        ValueAfter(QStringLiteral("self/limits"), QStringLiteral("Max processes"))};
    // Left in, a -1 would win as the minimum and hide the limits that were read.
    yLimits.removeAll(kUnknown);
    return yLimits.isEmpty() ? kUnknown : *std::min_element(yLimits.begin(), yLimits.end());
}

qint64 TPlayerRoom::ValueAfter(const QString& sFile, const QString& sKey) const
{
    // "unlimited" has no number and so sets no limit.
    const QRegularExpression re(
        QStringLiteral("^%1\\s+(\\d+)").arg(QRegularExpression::escape(sKey)), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = re.match(readAll(m_sProcFolder + QLatin1Char('/') + sFile));
    return match.hasMatch() ? match.captured(1).toLongLong() : kUnknown;
}

qint64 TPlayerRoom::NumberIn(const QString& sFile) const
{
    bool bOk = false;
    const qint64 nValue = readAll(m_sProcFolder + QLatin1Char('/') + sFile).trimmed().toLongLong(&bOk);
    return bOk ? nValue : kUnknown;
}

qint64 TPlayerRoom::LineCount(const QString& sFile) const
{
    QFile file(m_sProcFolder + QLatin1Char('/') + sFile);
    if (!file.open(QIODevice::ReadOnly))
        return kUnknown;
    qint64 nLines = 0;
    // A blank line still carries its line break, so only the end or a failed read gives an empty
    // one.
    while (!file.readLine().isEmpty())
        ++nLines;
    return nLines;
}
