#include "app/signalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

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

// Once a signal has come with nobody to answer: every modal window is cancelled as it shows.
class TModalCanceller : public QObject {
public:
    explicit TModalCanceller(QObject* parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isModal())
            // From the dialog's own event loop: cancelled while it shows, it would leave that loop waiting.
            QMetaObject::invokeMethod(qApp, &CancelModalWindows, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

QPointer<TSignalWatcher> s_cWatcher;
QPointer<Tfrmzeltoplayer> s_cWindow;
bool s_bPending = false; // a signal came before the window was there to close

void CloseUnattended(Tfrmzeltoplayer* window)
{
    // Before the dialogs go: a close already under way asks nothing more in its later steps.
    window->SetUnattended();
    CancelModalWindows();
    // Queued, so that a handler whose dialog was just cancelled finishes before the window closes.
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

void OnTerminationSignal()
{
    if (s_cWindow) {
        CloseUnattended(s_cWindow);
        return;
    }
    if (!s_bPending)
        qApp->installEventFilter(new TModalCanceller(qApp));
    s_bPending = true;
    CancelModalWindows();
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
    Rearm();
}

void TSignalWatcher::Rearm()
{
    if (m_cNotifier)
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

void WatchTerminationSignals()
{
    if (s_cWatcher)
        return;
    s_cWatcher = new TSignalWatcher({SIGTERM, SIGINT, SIGHUP}, qApp);
    QObject::connect(s_cWatcher, &TSignalWatcher::Signalled, qApp, [](int) { OnTerminationSignal(); });
}

void CloseOnTerminationSignals(Tfrmzeltoplayer* window)
{
    WatchTerminationSignals();
    s_cWindow = window;
    if (std::exchange(s_bPending, false)) {
        CloseUnattended(window);
        return;
    }
    // A window of its own (a test's next one): an earlier signal gave the signals their default back.
    s_cWatcher->Rearm();
}

} // namespace zelto
