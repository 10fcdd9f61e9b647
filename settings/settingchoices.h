#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace zelto {

// The fixed choices behind the settings controls, in the order the controls show them.

// The entries of CBHwdNew.
QStringList hardwareDecodingChoices();
// A stored mode as this platform reads it: a Windows-only mode becomes "auto", anything else is kept.
QString linuxHardwareDecoding(const QString& sStored);

struct SkinMenuItem {
    QString sObjectName; // the menu item's name (the tenth differs from its caption)
    QString sCaption;    // the skin name it applies and stores
};
// The 26 items of PopupDevExSkin.
QVector<SkinMenuItem> skinMenuItems();

// The index of the first item whose caption, every "&" removed, equals sSkinName exactly; -1 when none.
int skinMenuIndex(const QVector<QString>& captions, const QString& sSkinName);

} // namespace zelto
