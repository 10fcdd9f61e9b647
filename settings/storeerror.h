#pragma once

#include "settings/logcategories.h"

#include <QString>

#include <stdexcept>

namespace zelto {

// A settings or history file that could not be read as its type demands or could not be written.
// The message names the file or value and is ready to show to the user.
class StoreError : public std::runtime_error {
public:
    // Logged when raised: the user sees it once in a box, the log keeps it.
    explicit StoreError(const QString& sMessage)
        : std::runtime_error(sMessage.toStdString()), m_sMessage(sMessage)
    {
        qCWarning(lcSettings).noquote() << sMessage;
    }
    QString message() const { return m_sMessage; }

private:
    QString m_sMessage;
};

} // namespace zelto
