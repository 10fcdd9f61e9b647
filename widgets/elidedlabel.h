#pragma once

#include <QLabel>

// A one-line label that may be made narrower than its text: the text is then cut with "…".
// text() keeps the whole text.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(const QString& sText, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // True while the label is too narrow for its whole text.
    bool IsElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
