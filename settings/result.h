#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace zelto {

// The text of a failure, ready to show to the user; becomes a failed Result of any type.
struct Failure {
    QString text;
};

// What an operation that can fail gives back: its value, or the text that says why it failed.
// Callers have to look: dropping one unread is a compile warning.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) { }
    Result(Failure failure) : m_sError(std::move(failure.text)) { }

    bool ok() const { return m_value.has_value(); }
    // Only on success.
    const T& value() const { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    // "" on success.
    const QString& error() const { return m_sError; }

private:
    std::optional<T> m_value;
    QString m_sError;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_bOk(false), m_sError(std::move(failure.text)) { }

    bool ok() const { return m_bOk; }
    const QString& error() const { return m_sError; }

private:
    bool m_bOk = true;
    QString m_sError;
};

} // namespace zelto
