// The player's keys and the wheel over the picture, beside the window's actions and Esc.
#include "mainwindow/frmzeltoplayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QWheelEvent>

#include <functional>
#include <utility>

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
    if (PtzKeyPressed(eOperation, *key))
        return true;
    if (eOperation == TPlayerKeys::Operation::ZoomIn || eOperation == TPlayerKeys::Operation::ZoomOut)
        return false;
    RunKeyOperation(eOperation);
    return true;
}

bool Tfrmzeltoplayer::PictureWheelTurned(QWidget* widget, QWheelEvent* wheel)
{
    // The pictures of the tabs only: the four-pane window's panes are its own.
    if (!qobject_cast<TVideoPanel*>(widget) || widget->window() != this || !cxPageVideo->isAncestorOf(widget))
        return false;
    const int nSteps = m_cKeys->VolumeSteps(*wheel);
    // While a moving camera's controls are shown the wheel zooms it.
    if (!PtzWheelTurned(nSteps))
        StepVolume(nSteps);
    return true;
}

void Tfrmzeltoplayer::RunKeyOperation(TPlayerKeys::Operation eOperation)
{
    using Operation = TPlayerKeys::Operation;
    const std::pair<Operation, std::function<void()>> operations[] = {
        {Operation::PauseOrResume, [this] { PauseOrResume(); }},
        {Operation::FullScreen, [this] { SBFullScreenClick(); }},
        {Operation::Mute, [this] { SBMuteClick(); }},
        {Operation::VolumeUp, [this] { StepVolume(1); }},
        {Operation::VolumeDown, [this] { StepVolume(-1); }},
        {Operation::NextTab, [this] { StepTab(1); }},
        {Operation::PreviousTab, [this] { StepTab(-1); }},
        {Operation::CloseTab,
            [this] {
                if (cxPageVideo->count() > 0)
                    C1Click();
            }},
        {Operation::Quit, [this] { SBExitClick(); }},
        {Operation::PlayCamera,
            [this] {
                if (cxDBCamera->currentIndex().isValid())
                    SBPlayClick();
            }},
        {Operation::Search, [this] { cxSearchDXClick(); }},
        {Operation::OpenFile, [this] { AOpenFileClick(); }},
        {Operation::OpenAddress, [this] { AOpenAddressClick(); }},
        {Operation::SeekBack, [this] { SeekBy(-1); }},
        {Operation::SeekForward, [this] { SeekBy(1); }},
    };
    for (const auto& operation : operations) {
        if (operation.first == eOperation) {
            operation.second();
            return;
        }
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
