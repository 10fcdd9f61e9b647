#pragma once

#include <QLabel>

class QAbstractItemView;

// A text over an item view while it shows no rows, telling the user how to fill it. It covers the
// view's viewport, lets the mouse through to the view and goes as soon as there is a row, whichever
// model the view is given later.
class TEmptyViewHint : public QLabel {
public:
    TEmptyViewHint(QAbstractItemView* view, const QString& sText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_cView;
};
