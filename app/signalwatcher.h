#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QSocketNotifier;
class Tfrmzeltoplayer;

// Hands the process's termination signals to the event loop: the handler only writes the signal's
// number into a pipe, and Signalled is emitted from the loop, where any work is safe. One watcher
// per process; the signals get their default action back when it goes, and after the first one
// arrives, so that a second Ctrl+C ends a close that hangs.
class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    TSignalWatcher(std::initializer_list<int> ySignals, QObject* parent = nullptr);
    ~TSignalWatcher() override;

    bool IsWatching() const { return m_cNotifier != nullptr; }
    // Catches the signals again after one has come (and given them back their default action).
    void Rearm();

signals:
    void Signalled(int nSignal);

private:
    void ReadPending();

    QSocketNotifier* m_cNotifier = nullptr;
    std::vector<int> m_ySignals;
};

namespace zelto {

// Catches SIGTERM, SIGINT and SIGHUP from now on, before the main window exists: its start-up may
// wait in a message box, and the default action would end the process there and then. A signal
// that comes before the window cancels the dialogs, and any shown after it; the window closes as
// soon as CloseOnTerminationSignals gives it.
void WatchTerminationSignals();

// SIGTERM (logout, shutdown), SIGINT and SIGHUP close the window as its exit button does: open
// dialogs are cancelled first, then the window runs its close (size saved, recordings finished,
// tabs closed) and the program ends normally. Nobody is there to answer a message box then: what
// the close cannot save goes to the log. A signal that came while the window was made closes it now.
void CloseOnTerminationSignals(Tfrmzeltoplayer* window);

} // namespace zelto
