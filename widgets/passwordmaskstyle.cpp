/*
 * Wraps a fresh instance of the style in use and changes one hint. The style's name is read at
 * construction, so a later change of the application's style does not reach this object.
 */
#include "widgets/passwordmaskstyle.h"

#include <QApplication>
#include <QStyleFactory>

// QProxyStyle takes ownership of its base style, hence a new instance instead of the application's
// own.
TPasswordMaskStyle::TPasswordMaskStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

int TPasswordMaskStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
