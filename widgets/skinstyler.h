#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace zelto {

// The application-wide look: Qt's Fusion style with one palette per named skin.
// A skin reaches every window at once, existing and future ones alike.
class SkinStyler {
public:
    // Reports a choice in the skin menu: the item itself and its caption with every "&" removed.
    using SkinChosen = std::function<void(QAction* pItem, const QString& sName)>;

    // "DevExpressStyle".
    static QString defaultSkinName();

    // The start-up look: Fusion on the whole application, then the default skin.
    // Call once, right after the QApplication exists and before any window is created.
    static void applyBaseLook();

    // Applies the named skin to the whole application. An empty name switches the skin off
    // (plain Fusion, as full screen wants it). A name without a look of its own is applied as
    // "skin off" too and the call returns false; every known name returns true.
    static bool apply(const QString& sName);
    // The name last given to apply() (empty while the skin is off).
    static QString currentSkin();

    // Fills the menu with the 26 checkable items in their fixed order (exclusive group, none ticked);
    // each caption is a skin's name. A click ticks that item and calls onChosen; applying and storing
    // the skin is the caller's business.
    static void fillSkinMenu(QMenu* pMenu, SkinChosen onChosen);
    // Unticks every item, then ticks the first whose caption (every "&" removed) equals sName.
    // Returns that item, or nullptr when none carries the name (then none stays ticked).
    static QAction* tickSkinItem(QMenu* pMenu, const QString& sName);
    // The caption of a menu item with every "&" removed.
    static QString captionOf(const QAction* pItem);
};

} // namespace zelto
