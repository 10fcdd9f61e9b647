#pragma once

#include <QObject>
#include <QString>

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

    // An error line of player nId; true when it was about a refused login (it is then taken here).
    bool ErrorLine(std::uint64_t nId, const QString& sPrefix, const QString& sMsg);
    // Player nId played or went: an earlier failure of its takes no refusal any more.
    void Played(std::uint64_t nId) { m_cMatcher.Forget(nId); }

signals:
    void refused(std::uint64_t nId);

private:
    TRefusalMatcher m_cMatcher;
};
