#pragma once

#include <QString>

namespace zelto {

// One line of the history menu.
struct HistoryEntry {
    QString Title; // as stored, without hotkey markers; the menu must escape "&" to show it
    QString URL;   // the full address, password included: for playing only
    QString Hint;  // the address with its password masked: for anything shown
};

} // namespace zelto
