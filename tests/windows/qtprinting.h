#pragma once

// Lets GoogleTest print Qt values readably in failure messages.
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& y, std::ostream* os)
{
    *os << '[' << y.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}
