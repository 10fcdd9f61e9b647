// The player's keys and the wheel over the picture, beside the window's actions and Esc.
#include "mainwindow/frmzeltoplayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QWheelEvent>

#include "player/mpvbaseplayer.h"
#include "widgets/videopanel.h"

bool Tfrmzeltoplayer::PlayerKeyTyped(QWidget* widget, QKeyEvent* key)
{
    // A key goes to the focused control first and then up through its parents: it is judged once,
    // by the control it was typed into, so a key the control lets pass does not act as typed elsewhere.
    QWidget* focus = QApplication::focusWidget();
    const QWidget* typedInto = focus && focus->window() == widget->window() ? focus : widget;
    const TPlayerKeys::Operation eOperation = m_cKeys->ForKey(*key, typedInto);
    if (eOperation == TPlayerKeys::Operation::Nothing)
        return false;
    RunKeyOperation(eOperation);
    return true;
}

bool Tfrmzeltoplayer::PictureWheelTurned(QWidget* widget, QWheelEvent* wheel)
{
    // The pictures of the tabs only: the four-pane window's panes are its own.
    if (!qobject_cast<TVideoPanel*>(widget) || widget->window() != this || !cxPageVideo->isAncestorOf(widget))
        return false;
    StepVolume(m_cKeys->VolumeSteps(*wheel));
    return true;
}

void Tfrmzeltoplayer::RunKeyOperation(TPlayerKeys::Operation eOperation)
{
    using Operation = TPlayerKeys::Operation;
    switch (eOperation) {
    case Operation::PauseOrResume:
        PauseOrResume();
        break;
    case Operation::FullScreen:
        SBFullScreenClick();
        break;
    case Operation::Mute:
        SBMuteClick();
        break;
    case Operation::VolumeUp:
        StepVolume(1);
        break;
    case Operation::VolumeDown:
        StepVolume(-1);
        break;
    case Operation::NextTab:
        StepTab(1);
        break;
    case Operation::PreviousTab:
        StepTab(-1);
        break;
    case Operation::CloseTab:
        if (cxPageVideo->count() > 0)
            C1Click();
        break;
    case Operation::Quit:
        SBExitClick();
        break;
    case Operation::PlayCamera:
        if (cxDBCamera->currentIndex().isValid())
            SBPlayClick();
        break;
    case Operation::Search:
        cxSearchDXClick();
        break;
    case Operation::Nothing:
        break;
    }
}

void Tfrmzeltoplayer::StepTab(int nStep)
{
    const int nCount = cxPageVideo->count();
    if (nCount > 1)
        cxPageVideo->setCurrentIndex((cxPageVideo->currentIndex() + nStep + nCount) % nCount);
}

void Tfrmzeltoplayer::ShowOnPicture(const QString& sText, int nDuration)
{
    if (!cPlayer)
        return;
    cPlayer->ShowText(sText.toStdString(), nDuration);
    emit pictureTextShown(sText);
}
