#pragma once

#include <QString>

class QTreeView;
class QWidget;
class TfrmMulticam;

namespace zelto {
class TCameraDatabase;
class TCameraModel;
} // namespace zelto

// What the camera list, the catalogue editor and the four-pane window need of the window they sit
// on; the main window implements it, so these windows never see it whole.
class TCatalogueHost {
public:
    virtual QWidget* HostWindow() = 0;
    virtual double HostScale() const = 0;
    virtual zelto::TCameraModel* CameraModel() const = 0;
    virtual zelto::TCameraDatabase* DB() const = 0;
    virtual QTreeView* CameraTree() const = 0;
    virtual QString SearchText() const = 0;
    // The text of the last search, so that the next one with the same text moves on.
    virtual QString& LastSearchText() = 0;
    // Play, pause and stop act on the chosen camera as the toolbar buttons do.
    virtual void SBPlayClick() = 0;
    virtual void SBPauseClick() = 0;
    virtual void SBStopClick() = 0;
    // sName: the camera's, shown on the pane with its state.
    virtual void PlayCam(const QString& url, QWidget* Pvideo, const QString& sName) = 0;
    virtual void FreePanePlayers() = 0;
    // Opens the address in a tab, as a double click on the camera list does.
    virtual void PlayInTab(const QString& url, const QString& sName) = 0;
    virtual TfrmMulticam* Multicam() const = 0;
    virtual void SetMulticam(TfrmMulticam* multicam) = 0;

protected:
    ~TCatalogueHost() = default;
};
