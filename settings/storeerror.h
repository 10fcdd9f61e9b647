#pragma once

#include <QString>

#include <stdexcept>

namespace zelto {

// A settings or history file that could not be read as its type demands or could not be written.
// The message names the file or value and is ready to show to the user.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& sMessage)
        : std::runtime_error(sMessage.toStdString()), m_sMessage(sMessage) {}
    QString message() const { return m_sMessage; }

private:
    QString m_sMessage;
};

} // namespace zelto
