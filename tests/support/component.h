#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace zelto::test {

// A component of a window, found by its object name, never through the
// window's own fields. Exactly one must answer to the name under root: a missing or doubled name is
// a fault of the window, and the test stops on it (GoogleTest reports the exception).
template <class T> T* Component(const QObject* pRoot, const QString& sName)
{
    const QList<T*> yFound = pRoot->findChildren<T*>(sName);
    if (yFound.size() != 1)
        throw std::runtime_error(std::to_string(yFound.size()) + " components named \"" + sName.toStdString() +
            "\" under \"" + pRoot->objectName().toStdString() + "\"");
    return yFound.front();
}

} // namespace zelto::test
