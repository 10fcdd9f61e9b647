#pragma once

#include <QProxyStyle>

// The application's style, except that password fields mask every character with "*".
class TPasswordMaskStyle : public QProxyStyle {
public:
    TPasswordMaskStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
};
