// The remembered user choices, the skin menu and the history menu.
#include "mainwindow/frmzeltoplayer.h"

#include "mainwindow/toolbarfit.h"
#include "mainwindow/windowplacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include "player/rtspreception.h"
#include "player/rtsptransport.h"
#include "player/videooutputs.h"
#include "settings/hotkeytext.h"
#include "settings/logcategories.h"
#include "settings/playhistory.h"
#include "settings/registrysettings.h"
#include "widgets/skinstyler.h"
#include "widgets/zeltoapplication.h"

using zelto::RegistrySettings;

namespace {

const char* const kClearHistoryCaption = QT_TRANSLATE_NOOP("Tfrmzeltoplayer", "Изтриване на последни възпроизвеждания");

// A damaged history file that an operation moved aside: the user learns where it went.
void TellIfSetAside(QWidget* parent, const zelto::PlayHistory& history)
{
    if (history.setAsideNotice().isEmpty())
        return;
    zelto::logFailure(zelto::lcSettings(), history.setAsideNotice());
    QMessageBox::warning(parent, parent->windowTitle(), history.setAsideNotice());
}

} // namespace

void Tfrmzeltoplayer::ReportStoreError(const QString& sError)
{
    // Nobody answers a message box during an unattended close: the log alone has it then.
    if (m_bUnattended)
        zelto::logFailure(zelto::lcSettings(), sError);
    else
        TZeltoApplication::ReportError(sError, zelto::lcSettings());
}

RegistrySettings Tfrmzeltoplayer::StoredSettings()
{
    // A hand-edited value of the wrong type is said once and its default taken: it must not stop
    // the start-up.
    RegistrySettings settings;
    settings.onBadValue([this](const QString& sError) { ReportStoreError(sError); });
    return settings;
}

// Hardware decoding ------------------------------------------------------------------------------

void Tfrmzeltoplayer::ReadRegHardwareDecoding()
{
    HardwareDecoding = StoredSettings().ReadRegHardwareDecoding();
    SelectHardwareDecodingEntry();
}

void Tfrmzeltoplayer::ReadRegVideoOutput()
{
    TVideoOutputs::SetMode(TVideoOutputs::ModeFromText(StoredSettings().ReadRegVideoOutput().toStdString()));
}

void Tfrmzeltoplayer::ReadRegRtspTransport()
{
    // Taken by every stream opened from now on.
    TRtspTransport::SetMode(TRtspTransport::ModeFromText(StoredSettings().ReadRegRtspTransport().toStdString()));
}

void Tfrmzeltoplayer::SelectHardwareDecodingEntry()
{
    // A stored mode the list does not offer leaves no entry selected; the field keeps it all the same.
    CBHwdNew->setCurrentIndex(CBHwdNew->findText(HardwareDecoding, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

zelto::Result<void> Tfrmzeltoplayer::WriteRegHardwareDecoding(const QString& Decoding)
{
    return RegistrySettings().WriteRegHardwareDecoding(Decoding);
}

void Tfrmzeltoplayer::CBHwdNewPropertiesChange()
{
    const QString sMode = CBHwdNew->currentText();
    if (const zelto::Result<void> written = WriteRegHardwareDecoding(sMode); !written.ok()) {
        ReportStoreError(written.error());
        return;
    }
    HardwareDecoding = sMode;
}

// Skin ------------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::CreateSkinMenu()
{
    PopupDevExSkin = new QMenu(this);
    PopupDevExSkin->setObjectName(QStringLiteral("PopupDevExSkin"));
    zelto::SkinStyler::fillSkinMenu(PopupDevExSkin, [this](QAction* item, const QString&) { SkinDevExClick(item); });
}

void Tfrmzeltoplayer::ApplySkin(const QString& sName)
{
    zelto::SkinStyler::apply(sName);
}

void Tfrmzeltoplayer::ReadRegStyle()
{
    SkinName = StoredSettings().ReadRegStyle();
    ApplySkin(SkinName);
    zelto::SkinStyler::tickSkinItem(PopupDevExSkin, SkinName);
}

void Tfrmzeltoplayer::SkinDevExClick(QAction* Sender)
{
    for (QAction* item : PopupDevExSkin->actions())
        item->setChecked(false);
    Sender->setChecked(true);
    const QString sName = zelto::SkinStyler::captionOf(Sender);
    ApplySkin(sName);
    SkinName = sName;
    if (const zelto::Result<void> written = RegistrySettings().WriteRegStyle(sName); !written.ok())
        ReportStoreError(written.error());
}

void Tfrmzeltoplayer::BtnStyleClick()
{
    PopupUnder(PopupDevExSkin, BtnStyle);
}

// Window size and state -------------------------------------------------------------------------------

void Tfrmzeltoplayer::ReadRegWindowState()
{
    m_bWindowStateRead = true;
    const zelto::WindowGeometry stored = StoredSettings().ReadRegWindowState();
    // The stored size is the outer size; the frame is whatever the window manager puts round it.
    const QSize outer(
        RegistrySettings::toScreenPixels(stored.Width, Scale), RegistrySettings::toScreenPixels(stored.Height, Scale));
    // The base size is the least a first window gets: it is as wide as the toolbar needs.
    m_cPlacement->RestoreOuterSize(outer, stored.WidthStored ? 0 : m_cToolbarFit->NaturalWidth(),
        RegistrySettings::windowStatesFor(stored.WindowState, windowState()));
}

void Tfrmzeltoplayer::WriteRegWindowState()
{
    // A start that never read the stored size (the catalogue did not open) must not overwrite it.
    if (!m_bWindowStateRead)
        return;
    // A maximised window stores the size it had before, which restoring it gives back at the next start.
    const QSize outer = m_cPlacement->NormalOuterSize();
    const zelto::Result<void> written = RegistrySettings().WriteRegWindowState(
        RegistrySettings::windowStateCode(windowState()), outer.height(), outer.width(), Scale);
    if (!written.ok())
        ReportStoreError(written.error());
}

// Single tab -----------------------------------------------------------------------------------------

void Tfrmzeltoplayer::ReadRegSingleTab()
{
    SingleTab = StoredSettings().ReadRegSingleTab();
    CbSingleTab->setChecked(SingleTab);
}

zelto::Result<void> Tfrmzeltoplayer::WriteRegSingleTab()
{
    return RegistrySettings().WriteRegSingleTab(CbSingleTab->isChecked());
}

void Tfrmzeltoplayer::CbSingleTabPropertiesChange()
{
    if (const zelto::Result<void> written = WriteRegSingleTab(); !written.ok()) {
        ReportStoreError(written.error());
        return;
    }
    SingleTab = CbSingleTab->isChecked();
}

// History limit -----------------------------------------------------------------------------------------

void Tfrmzeltoplayer::ReadRegMaxRecentFiles()
{
    // A stored limit outside what the spin box offers is taken as the spin box shows it, so the
    // limit in use is the one the user sees.
    cxMAX_RECENT_FILES->setValue(StoredSettings().ReadRegMaxRecentFiles());
    MAX_RECENT = cxMAX_RECENT_FILES->value();
}

zelto::Result<void> Tfrmzeltoplayer::WriteRegMaxRecentFiles()
{
    return RegistrySettings().WriteRegMaxRecentFiles(cxMAX_RECENT_FILES->value());
}

void Tfrmzeltoplayer::BOKMClick()
{
    if (const zelto::Result<void> written = WriteRegMaxRecentFiles(); !written.ok()) {
        ReportStoreError(written.error());
        return;
    }
    MAX_RECENT = cxMAX_RECENT_FILES->value();
}

void Tfrmzeltoplayer::ReadRegMaxTabsAtOnce()
{
    MAX_TABS_AT_ONCE = StoredSettings().ReadRegMaxTabsAtOnce();
}

void Tfrmzeltoplayer::ReadRegRecordSegment()
{
    RecordSegmentSeconds = StoredSettings().ReadRegRecordSegmentSeconds();
    // Taken by every player opened from now on.
    TRtspReception::UseGStreamer(StoredSettings().ReadRegGStreamerReadsRtsp());
}

// History menu ------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::RecordPlay(const QString& url, const QString& Title)
{
    zelto::PlayHistory history;
    const zelto::Result<void> recorded = history.AddToHistory(Title, url, MAX_RECENT);
    // An unwritable history must not stop the camera from playing: say so once, play anyway.
    if (!recorded.ok() && !m_bHistoryErrorShown) {
        m_bHistoryErrorShown = true;
        zelto::logFailure(zelto::lcSettings(), recorded.error());
        QMessageBox::warning(this, windowTitle(), recorded.error());
    }
    TellIfSetAside(this, history);
    LoadHistoryToMenu();
}

void Tfrmzeltoplayer::LoadHistoryToMenu()
{
    // The menu may be rebuilt from the click of one of its own items: the old items go later.
    for (QAction* item : PopupHistory->actions()) {
        PopupHistory->removeAction(item);
        if (item != AOpenFile && item != AOpenAddress)
            item->deleteLater();
    }
    PopupHistory->addAction(AOpenFile);
    PopupHistory->addAction(AOpenAddress);
    PopupHistory->addSeparator();
    for (const zelto::HistoryEntry& entry : zelto::PlayHistory().entries()) {
        auto* item = new QAction(entry.Title, PopupHistory);
        item->setData(entry.URL);
        item->setToolTip(entry.Hint);
        connect(item, &QAction::triggered, this, [this, item] { HistoryItemClick(item); });
        PopupHistory->addAction(item);
    }
    PopupHistory->addSeparator();
    QAction* clear = PopupHistory->addAction(tr(kClearHistoryCaption));
    connect(clear, &QAction::triggered, this, &Tfrmzeltoplayer::ClearHistoryClick);
}

void Tfrmzeltoplayer::HistoryItemClick(QAction* Sender)
{
    // Copied out first: PlayFile rebuilds the menu this item belongs to.
    const QString sTitle = zelto::removeAmpersands(Sender->text());
    const QString sUrl = Sender->data().toString();
    PlayFile(sUrl, sTitle);
    ResumeIfPaused();
}

void Tfrmzeltoplayer::ClearHistoryClick()
{
    zelto::PlayHistory history;
    if (const zelto::Result<void> cleared = history.clear(); !cleared.ok())
        ReportStoreError(cleared.error());
    TellIfSetAside(this, history);
    LoadHistoryToMenu();
}

void Tfrmzeltoplayer::cxRecentClick()
{
    PopupUnder(PopupHistory, cxRecent);
}
