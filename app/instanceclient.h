#pragma once

#include <QString>
#include <QStringList>

#include "settings/result.h"

#include <chrono>
#include <iosfwd>

namespace zelto {

// A second start's end of the hand-over (see InstanceServer): gives the addresses to the copy
// that holds the lock. Plain sockets, so it runs before the application object exists.
class InstanceClient {
public:
    // It answers from its event loop, which a long start-up may keep busy.
    static constexpr std::chrono::milliseconds kAnswerWait{30000};

    // True once the running copy has said the addresses arrived. A socket that is not this
    // user's, or a peer of another user, is not used, and a copy that does not answer within
    // answerWait (stopped, or hung) does not get them: the failure says so.
    static Result<void> Send(
        const QString& sFolder, const QStringList& yAddresses, std::chrono::milliseconds answerWait = kAnswerWait);
    // What a second start does: hands its addresses over (none: nothing to do) and returns the exit
    // status, 0 when they arrived, 1 with the reason on err when they did not.
    static int HandOver(const QString& sFolder, const QStringList& yAddresses, std::ostream& err);
};

} // namespace zelto
