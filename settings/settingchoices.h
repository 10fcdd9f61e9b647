#pragma once

#include <QString>
#include <QStringList>

namespace zelto {

// The fixed choices behind the settings controls, in the order the controls show them.

// The entries of CBHwdNew.
QStringList hardwareDecodingChoices();
// A stored mode as this platform reads it: a Windows-only mode becomes "auto", anything else is kept.
QString linuxHardwareDecoding(const QString& sStored);

} // namespace zelto
