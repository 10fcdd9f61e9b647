#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;

// Toggle buttons of one group that may all be up: pressing one releases the others,
// and pressing the down button again releases it (QButtonGroup's exclusive mode cannot do the latter).
class TToggleGroup : public QObject {
    Q_OBJECT
public:
    explicit TToggleGroup(QObject* parent = nullptr);
    void addButton(QAbstractButton* button);
    // Presses `button` down and releases the others, without emitting clicks.
    void press(QAbstractButton* button);

private:
    void releaseOthers(QAbstractButton* keep);
    QList<QAbstractButton*> m_yButtons;
};
