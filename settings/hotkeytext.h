#pragma once

#include <QString>

namespace zelto {

// Hotkey markers that the toolkit puts into captions.

// Scanning from the left, each "&" is dropped and the character after it kept unexamined:
// "&&" leaves one "&", a lone "&" vanishes. Titles are stored in the history this way.
QString removeHotkeyMarkers(const QString& sText);

// Every "&" dropped, without pairing (captions read back from menus).
QString removeAmpersands(const QString& sText);

} // namespace zelto
