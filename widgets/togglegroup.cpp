/*
 * Releases the other buttons whenever one goes down, by click or by press(), by listening to each
 * button's toggled signal.
 */
#include "widgets/togglegroup.h"

#include <QAbstractButton>

TToggleGroup::TToggleGroup(QObject* parent) : QObject(parent)
{
}

void TToggleGroup::addButton(QAbstractButton* button)
{
    button->setCheckable(true);
    m_yButtons.append(button);
    connect(button, &QAbstractButton::toggled, this, [this, button](bool bDown) {
        // Releasing a button emits toggled(false); ignoring that ends the chain after one round.
        if (bDown)
            releaseOthers(button);
    });
}

void TToggleGroup::press(QAbstractButton* button)
{
    button->setChecked(true);
}

void TToggleGroup::releaseOthers(QAbstractButton* keep)
{
    for (QAbstractButton* button : m_yButtons)
        if (button != keep && button->isChecked())
            button->setChecked(false);
}
