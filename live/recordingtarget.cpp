#include "live/recordingtarget.h"

#include <QFileInfo>

namespace zelto {

namespace {

// Where the name's extension begins; its end when it has none. A dot that starts the name marks a
// hidden file, not an extension.
int StemEnd(const QString& sPath)
{
    const int nNameStart = sPath.lastIndexOf(QLatin1Char('/')) + 1;
    const int nDot = sPath.lastIndexOf(QLatin1Char('.'));
    return nDot > nNameStart ? nDot : sPath.size();
}

} // namespace

QString RecordingTarget(const QString& sChosen, bool bVideoFilter)
{
    if (!bVideoFilter)
        return sChosen;
    return sChosen.left(StemEnd(sChosen)) + QStringLiteral(".mp4");
}

QString RecordingContinuation(const QString& sFirst)
{
    const int nStemEnd = StemEnd(sFirst);
    for (int nPart = 2;; ++nPart) {
        const QString sPart = sFirst.left(nStemEnd) + QStringLiteral("_%1").arg(nPart) + sFirst.mid(nStemEnd);
        if (!QFileInfo::exists(sPart))
            return sPart;
    }
}

} // namespace zelto
