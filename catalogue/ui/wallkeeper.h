#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "catalogue/cameraquery.h"
#include "catalogue/wall.h"

class TCatalogueHost;
class TfrmWall;

// Opens the camera walls, and keeps them (the open ones and the layouts saved under a name) in
// their file in the data folder, so the walls open at exit come back at the next start.
// Made by the main window once the catalogue is open; the window owns it.
class TWallKeeper : public QObject {
    Q_OBJECT
public:
    explicit TWallKeeper(TCatalogueHost* owner);
    ~TWallKeeper() override;

    // A new wall with the cameras, shown.
    TfrmWall* OpenWall(zelto::EWallLayout eLayout, const QList<zelto::TBookmark>& yCameras);
    // A new wall with the cameras marked in the camera list, in the smallest layout that takes them
    // all. The current row alone counts as marked only with bSingleToo (the list's own menu).
    TfrmWall* OpenWallWithMarked(bool bSingleToo);
    // The walls that were open at the last exit, each where it was, shown with the main window.
    void RestoreOpenWalls();
    QList<TfrmWall*> Walls() const;
    // Stores the walls now (also done shortly after every change, and at exit).
    void SaveNow();
    // Stores the wall's layout and cameras under a name, replacing one of the same name.
    void SaveAs(TfrmWall* wall, const QString& sName);
    void ApplyNamed(TfrmWall* wall, const QString& sName);
    QStringList NamedLayouts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(TfrmWall* wall);
    void ShowRestoredWalls();
    // Above the main window, as targets of a drag from the camera list.
    void RaiseWalls();
    // Where a new wall opens: on another screen than the main window's where there is one, else on the
    // wider side of the camera list, so that cameras can be dragged from the list onto it.
    QRect PlaceBesideList(const TfrmWall* wall) const;
    void AskSaveAs(TfrmWall* wall);
    void Tell(const QString& sMessage);
    void ReportSaveFailure(const QString& sMessage);
    QHash<QString, qint64> IdsOfNames() const;
    QHash<qint64, QString> NamesOfIds() const;

    TCatalogueHost* m_cOwner;
    QString m_sPath;
    zelto::TWallFile m_cFile;
    QList<QPointer<TfrmWall>> m_yWalls;
    QList<std::pair<QPointer<TfrmWall>, bool>> m_yToShow; // restored, not yet shown; full screen or not
    QTimer m_cSaveSoon;
    bool m_bQuitting = false;
    bool m_bSaveFailureTold = false;
};
