#pragma once

#include "settings/result.h"

#include <QString>

#include <stdexcept>

namespace zelto {

// A settings or history file that could not be written, raised deep inside the file code so that a
// half-done change rolls back. It never leaves the settings layer: asStoreResult() turns it into a
// failed Result. The message names the file and is ready to show to the user.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& sMessage) : std::runtime_error(sMessage.toStdString()), m_sMessage(sMessage) { }
    QString message() const { return m_sMessage; }

private:
    QString m_sMessage;
};

template <class Fn> Result<void> asStoreResult(Fn&& fnWrite)
{
    try {
        fnWrite();
    } catch (const StoreError& error) {
        return Failure{error.message()};
    }
    return {};
}

} // namespace zelto
