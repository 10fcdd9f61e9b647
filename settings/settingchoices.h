#pragma once

#include <QString>
#include <QStringList>

namespace zelto {

// The fixed choices behind the settings controls, in the order the controls show them.

// The entries of CBHwdNew.
QStringList hardwareDecodingChoices();
// A short description of one of those modes for the user; empty for any other text.
QString hardwareDecodingDescription(const QString& sMode);
// The video outputs of the advanced settings, "auto" first; the label of that setting and a short
// description of each choice for the user (empty for any other text).
QStringList videoOutputChoices();
QString videoOutputLabel();
QString videoOutputDescription(const QString& sOutput);
// A stored mode as this platform reads it: a Windows-only mode becomes "auto", anything else is kept.
QString linuxHardwareDecoding(const QString& sStored);

} // namespace zelto
