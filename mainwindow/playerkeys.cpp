/*
 * Turns key presses into player operations and wheel turns into volume steps; carrying them out is
 * left to the caller. ForKey tests in a fixed order and the first match wins: Ctrl combinations,
 * plus and minus, other modifiers, F11, Enter, arrows, then the plain keys. The focused control
 * decides whether many of these are taken or left to it. Only the wheel part keeps changing state,
 * the unused rest of a notch.
 */
#include "mainwindow/playerkeys.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// One notch of a common mouse wheel.
const int kWheelNotch = 120;

bool IsTextBox(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// The arrow keys move within these.
bool MovesWithArrows(const QWidget* widget)
{
    return IsTextBox(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

} // namespace

TPlayerKeys::TPlayerKeys(const QWidget* cameraList, const QWidget* searchBox)
    : m_cCameraList(cameraList), m_cSearchBox(searchBox)
{
}

TPlayerKeys::Operation TPlayerKeys::ForKey(const QKeyEvent& key, const QWidget* typedInto) const
{
    // The keypad flag is dropped so that Enter, plus and minus on the keypad count as unmodified
    // keys.
    const Qt::KeyboardModifiers eMods = key.modifiers() & ~Qt::KeypadModifier;
    const int nKey = key.key();
    // Every key with Ctrl or Ctrl+Shift is settled here, text box or not, so Ctrl+F does not reach
    // the plain F below.
    if (eMods == Qt::ControlModifier || eMods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const bool bShift = eMods.testFlag(Qt::ShiftModifier);
        switch (nKey) {
        case Qt::Key_Tab:
            return bShift ? Operation::PreviousTab : Operation::NextTab;
        case Qt::Key_Backtab: // what Shift+Tab arrives as from the keyboard
            return Operation::PreviousTab;
        case Qt::Key_PageDown:
            return bShift ? Operation::Nothing : Operation::NextTab;
        case Qt::Key_PageUp:
            return bShift ? Operation::Nothing : Operation::PreviousTab;
        case Qt::Key_W:
            return bShift ? Operation::Nothing : Operation::CloseTab;
        case Qt::Key_Q:
            return bShift ? Operation::Nothing : Operation::Quit;
        case Qt::Key_O:
            return bShift ? Operation::Nothing : Operation::OpenFile;
        case Qt::Key_L:
            return bShift ? Operation::Nothing : Operation::OpenAddress;
        default:
            return Operation::Nothing;
        }
    }
    // Shift is let through because many layouts need it to type a plus; this has to come before
    // the test that refuses all modifiers.
    if ((nKey == Qt::Key_Plus || nKey == Qt::Key_Minus) && (eMods & ~Qt::ShiftModifier) == Qt::NoModifier)
        return IsTextBox(typedInto) ? Operation::Nothing
            : nKey == Qt::Key_Plus  ? Operation::ZoomIn
                                    : Operation::ZoomOut;
    if (eMods != Qt::NoModifier)
        return Operation::Nothing;
    if (nKey == Qt::Key_F11)
        return Operation::FullScreen;
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        // The null test keeps a key without a focused control from matching a list given as null.
        if (typedInto && typedInto == m_cCameraList)
            return Operation::PlayCamera;
        if (typedInto && typedInto == m_cSearchBox)
            return Operation::Search;
        return Operation::Nothing;
    }
    if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
        if (MovesWithArrows(typedInto))
            return Operation::Nothing;
        return nKey == Qt::Key_Up ? Operation::VolumeUp : Operation::VolumeDown;
    }
    if (nKey == Qt::Key_Left || nKey == Qt::Key_Right) {
        // A focused tab bar steps through its tabs with these.
        if (MovesWithArrows(typedInto) || qobject_cast<const QTabBar*>(typedInto))
            return Operation::Nothing;
        return nKey == Qt::Key_Left ? Operation::SeekBack : Operation::SeekForward;
    }
    // F11 and the search box's Enter are settled above and so work while typing; space, F and M
    // are text there.
    if (IsTextBox(typedInto))
        return Operation::Nothing;
    switch (nKey) {
    case Qt::Key_Space:
        return Operation::PauseOrResume;
    case Qt::Key_F:
        return Operation::FullScreen;
    case Qt::Key_M:
        return Operation::Mute;
    default:
        return Operation::Nothing;
    }
}

int TPlayerKeys::VolumeSteps(const QWheelEvent& wheel)
{
    // Three turns of 50 give 0, 0 and 1 step: the sum 150 holds one notch and 30 is carried on.
    // Division rounds toward zero, so downward turns add up the same way with a negative rest.
    m_nWheelRest += wheel.angleDelta().y();
    const int nSteps = m_nWheelRest / kWheelNotch;
    m_nWheelRest -= nSteps * kWheelNotch;
    return nSteps;
}
