// The camera list beside the tabs.
#include "mainwindow/frmzeltoplayer.h"

#include <QLineEdit>

#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/wallkeeper.h"

// Clicks are passed on to the camera list and the wall keeper, which are created together here.
// Handlers that ask CatalogueReady() first may open a catalogue that failed earlier, and go on
// only once the list exists.
void Tfrmzeltoplayer::SetUpCameraList()
{
    m_cCameraList = new TCameraList(this);
    m_cWalls = new TWallKeeper(this);
    m_cWalls->RestoreOpenWalls();
}

void Tfrmzeltoplayer::SBWallClick()
{
    if (CatalogueReady())
        m_cWalls->OpenWallWithMarked(false);
}

void Tfrmzeltoplayer::PWallClick()
{
    if (CatalogueReady())
        m_cWalls->OpenWallWithMarked(true);
}

void Tfrmzeltoplayer::PlayInTab(const QString& url, const QString& sName)
{
    PlayFile(url, sName);
}

void Tfrmzeltoplayer::P1Click()
{
    // Only the pointer is tested: without a list nothing can be selected, so no retry prompt is
    // raised.
    if (m_cCameraList)
        m_cCameraList->PlaySelectedCameras();
}

void Tfrmzeltoplayer::P2Click()
{
    if (CatalogueReady())
        m_cCameraList->SearchNetworkClick();
}

void Tfrmzeltoplayer::SBAddClick()
{
    if (CatalogueReady())
        m_cCameraList->SBAddClick();
}

void Tfrmzeltoplayer::cxSearchDXClick()
{
    if (CatalogueReady())
        m_cCameraList->cxSearchDXClick();
}

QString Tfrmzeltoplayer::SearchText() const
{
    return edSearch->text();
}
