#include "app/recordingtarget.h"

namespace zelto {

QString RecordingTarget(const QString& sChosen, bool bVideoFilter)
{
    if (!bVideoFilter)
        return sChosen;
    const int nNameStart = sChosen.lastIndexOf(QLatin1Char('/')) + 1;
    const int nDot = sChosen.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name marks a hidden file, not an extension.
    const int nStemEnd = nDot > nNameStart ? nDot : sChosen.size();
    return sChosen.left(nStemEnd) + QStringLiteral(".mp4");
}

} // namespace zelto
