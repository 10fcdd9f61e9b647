#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QTreeView;
class TCameraButtonDelegate;
class TCameraListModel;
class TFrmCameraSettings;
class TCatalogueHost;

namespace zelto {
class TCameraQuery;
}

// The camera list beside the tabs: binds the main window's `cxDBCamera` and `PopupMenu1` to the
// catalogue, runs what its `SBAdd` and `cxSearchDX` (with `edSearch`) ask for, and holds the two
// find-next searches of the catalogue.
// Made by the main window's start-up once the catalogue is open; the window owns it.
class TCameraList : public QObject {
    Q_OBJECT
public:
    explicit TCameraList(TCatalogueHost* owner);

    void PlaySelectedCameras();
    void SBAddClick();
    void cxSearchDXClick();
    // The window that finds the cameras on the network and adds them to the catalogue, shown modally.
    void SearchNetworkClick();
    // Leaves the current row alone selected, unless the selected rows are being played together.
    void SelectCurrentRowOnly();

    // Find-next over the list's rows by name; true when a row was found and focused.
    bool FindNextInTreeList(const QString& Text, QTreeView* TreeList);
    // Find-next over the rows of a grid bound to the catalogue, testing every column it shows
    // (a password by its own text, not its mask); the row current at the start is skipped unless last.
    static bool FindNextInGrid(const QString& Text, QAbstractItemView* Grid);

    TCameraListModel* model() const { return m_cModel; }

private:
    void cxDBCameraDblClick(const QModelIndex& index);
    void cxDBTreeListBtnClick(QObject* Sender, int AButtonIndex);
    // The catalogue editor, shown modally with the list's current row current.
    void ShowCameraSettings();
    void SetUpList();
    void ConnectPanel();
    void ShowCatalogueMessage(const QString& sMessage);
    void ShowDatabaseError(const QString& sMessage);
    TFrmCameraSettings* CameraSettings();
    static int FindRowContaining(const TCameraListModel& model, const QString& sUpperText, int nFrom);

    TCatalogueHost* m_cOwner;
    zelto::TCameraQuery& m_cQuery;
    QTreeView* m_cList;
    TCameraListModel* m_cModel;
    TCameraButtonDelegate* m_cButtons;
    bool m_bPlayingSelection = false;
};
