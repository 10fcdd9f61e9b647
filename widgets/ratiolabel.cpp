/*
 * Converts between picture sizes, ratio text and menu captions. Numbers are read and written in
 * the C locale, so the user's decimal comma plays no part.
 */
#include "widgets/ratiolabel.h"

#include <QLocale>

#include <cmath>

#include "widgets/uitexts.h"

namespace zelto {

namespace {

struct AspectTarget {
    double fRatio;
    const char* sCaption;
};

// Order matters: the first target within the tolerance wins.
const AspectTarget kTargets[] = {
    {4.0 / 3.0, "4:3"},
    {16.0 / 9.0, "16:9"},
    {1.0, "1:1"},
    {1.25, "5:4"},
    {1.375, "11:8"},
    {1.4, "14:10"},
    {1.5, "3:2"},
    {14.0 / 9.0, "14:9"},
    {1.6, "16:10"},
    {2.35, "2.35:1"},
};

// The closest targets, 1.375 and 1.4, are 0.025 apart, so no ratio is within reach of two. A wider
// tolerance could change that.
const double kTolerance = 0.01;

} // namespace

QString AspectLabel(const QString& sRatio)
{
    bool bOk = false;
    double fRatio = QLocale::c().toDouble(sRatio.trimmed(), &bOk);
    if (!bOk)
        fRatio = 0;
    for (const AspectTarget& target : kTargets)
        if (std::fabs(fRatio - target.fRatio) <= kTolerance)
            return QString::fromUtf8(target.sCaption);
    return UiTexts::ByDefault();
}

QString AspectRatioText(qint64 nWidth, qint64 nHeight)
{
    const double fRounded = std::round(double(nWidth) / double(nHeight) * 1e6) / 1e6;
    QString sText = QLocale::c().toString(fRounded, 'f', 6);
    // The zeros stop at the point, so 640 x 320 goes from "2.000000" to "2." and then "2", while a
    // whole "10" keeps its zero.
    while (sText.endsWith('0'))
        sText.chop(1);
    if (sText.endsWith('.'))
        sText.chop(1);
    return sText;
}

} // namespace zelto
