#pragma once

#include <QString>

namespace zelto {

// The caption of the aspect menu item that matches a ratio given as decimal text ("." separator),
// or UiTexts::ByDefault() when none is within 0.01. Text that is not a number counts as 0.
QString AspectLabel(const QString& sRatio);

// width / height rounded to 6 decimals, "." separator, no trailing zeros (1280 x 720 gives "1.777778").
QString AspectRatioText(qint64 nWidth, qint64 nHeight);

} // namespace zelto
