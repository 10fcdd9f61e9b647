#include "app/signalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "mainwindow/frmzeltoplayer.h"

namespace {

int s_yPipe[2] = {-1, -1};

extern "C" void OnSignal(int nSignal)
{
    const int nSavedErrno = errno;
    const unsigned char cByte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t nWritten = ::write(s_yPipe[1], &cByte, 1);
    errno = nSavedErrno;
}

void SetAction(int nSignal, void (*fnHandler)(int))
{
    struct sigaction action = {};
    action.sa_handler = fnHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = fnHandler == SIG_DFL ? 0 : SA_RESTART | SA_RESETHAND;
    sigaction(nSignal, &action, nullptr);
}

void CancelModalWindows()
{
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // QDialog's own done(), not the dialog's: an editor that would first save its row and ask about
        // a row it cannot save leaves that row to the close, which logs it.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->QDialog::done(QDialog::Rejected);
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            return; // it would not go; the window closes all the same
    }
}

} // namespace

TSignalWatcher::TSignalWatcher(std::initializer_list<int> ySignals, QObject* parent)
    : QObject(parent), m_ySignals(ySignals)
{
    if (s_yPipe[0] < 0 && ::pipe2(s_yPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("zelto: signal pipe");
        return;
    }
    m_cNotifier = new QSocketNotifier(s_yPipe[0], QSocketNotifier::Read, this);
    connect(m_cNotifier, &QSocketNotifier::activated, this, &TSignalWatcher::ReadPending);
    for (int nSignal : m_ySignals)
        SetAction(nSignal, OnSignal);
}

TSignalWatcher::~TSignalWatcher()
{
    if (m_cNotifier)
        for (int nSignal : m_ySignals)
            SetAction(nSignal, SIG_DFL);
}

void TSignalWatcher::ReadPending()
{
    unsigned char cByte = 0;
    while (::read(s_yPipe[0], &cByte, 1) == 1)
        emit Signalled(cByte);
}

namespace zelto {

void CloseOnTerminationSignals(Tfrmzeltoplayer* window)
{
    auto* watcher = new TSignalWatcher({SIGTERM, SIGINT, SIGHUP}, window);
    QObject::connect(watcher, &TSignalWatcher::Signalled, window, [window](int) {
        // Before the dialogs go: a close already under way asks nothing more in its later steps.
        window->SetUnattended();
        CancelModalWindows();
        // Queued, so that a handler whose dialog was just cancelled finishes before the window closes.
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    });
}

} // namespace zelto
