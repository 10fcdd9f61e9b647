#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

#include "live/refusalmatcher.h"

// Login refusals of every player of the program, whichever window it plays in: libmpv reports a
// refusal through its oldest player, which may belong to another window than the refused one.
// Every window hands its players' error lines here and hears which of its players was refused.
class TLoginRefusals : public QObject {
    Q_OBJECT
public:
    static TLoginRefusals& Shared();
    // An id for a new player, never given twice within the run.
    static std::uint64_t NewPlayerId();

    // An error line of player nId; true when it was taken here: about a refused login, or about a
    // failed connection to the address it names (then told through addressFailed).
    bool ErrorLine(std::uint64_t nId, const QString& sPrefix, const QString& sMsg);
    // Player nId played or went: an earlier failure of its takes no refusal any more.
    void Played(std::uint64_t nId) { m_cMatcher.Forget(nId); }
    // Player nId opens the address an addressFailed line was about: its failure had that reason.
    void Explained(std::uint64_t nId) { m_cMatcher.Explained(nId); }

    // The host and port ("127.0.0.1:554") a connection to sUrl goes to; empty for other than rtsp(s).
    static QString Endpoint(const QString& sUrl);

signals:
    void refused(std::uint64_t nId);
    // FFmpeg could not connect to sEndpoint (as Endpoint gives it); sMsg says why. Whoever opens
    // that endpoint takes the reason and calls Explained.
    void addressFailed(const QString& sEndpoint, const QString& sMsg);

private:
    TLoginRefusals();
    void PairSoon();
    void Pair();

    TRefusalMatcher m_cMatcher;
    QTimer m_cPairing;
};
