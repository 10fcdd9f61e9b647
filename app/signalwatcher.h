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

signals:
    void Signalled(int nSignal);

private:
    void ReadPending();

    QSocketNotifier* m_cNotifier = nullptr;
    std::vector<int> m_ySignals;
};

namespace zelto {

// SIGTERM (logout, shutdown), SIGINT and SIGHUP close the window as its exit button does: open
// dialogs are cancelled first, then the window runs its close (size saved, recordings finished,
// tabs closed) and the program ends normally. Nobody is there to answer a message box then: what
// the close cannot save goes to the log.
void CloseOnTerminationSignals(Tfrmzeltoplayer* window);

} // namespace zelto
