// The camera catalogue the window owns, the play button, the login retry and the About box.
#include "mainwindow/frmzeltoplayer.h"

#include "live/connectionstate.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"
#include "catalogue/ui/cameralist.h"
#include "mainwindow/cataloguehandles.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/logcategories.h"
#include "widgets/iconlists.h"
#include "widgets/tabsheet.h"
#include "windows/frmaboutmain.h"
#include "windows/frmuserpass.h"

QString Tfrmzeltoplayer::CatalogueRetryCaption()
{
    return tr("Опитай отново");
}

zelto::TCameraQuery* Tfrmzeltoplayer::QSelect() const
{
    return m_cCatalogue ? m_cCatalogue->QSelect.get() : nullptr;
}

zelto::TCameraModel* Tfrmzeltoplayer::CameraModel() const
{
    return m_cCatalogue ? m_cCatalogue->Model.get() : nullptr;
}

zelto::TCameraDatabase* Tfrmzeltoplayer::DB() const
{
    return m_cCatalogue ? &m_cCatalogue->DB : nullptr;
}

bool Tfrmzeltoplayer::OpenCatalogue()
{
    for (;;) {
        const zelto::Result<void> opened = TryOpenCatalogue();
        if (opened.ok())
            break;
        if (!OfferCatalogueRetry(opened.error()))
            return false;
    }
    m_bDatabaseOpen = true;
    return true;
}

// A failure carries what the user is told.
zelto::Result<void> Tfrmzeltoplayer::TryOpenCatalogue()
{
    m_cCatalogue = std::make_unique<TCatalogueHandles>();
    zelto::TCameraDatabase& db = m_cCatalogue->DB;
    if (const zelto::Result<void> connected = db.CONNSqlLiteDB(); !connected.ok())
        return zelto::Failure{db.aboutFile(connected.error())};
    m_cCatalogue->QSelect = std::make_unique<zelto::TCameraQuery>(db);
    if (const zelto::Result<void> read = m_cCatalogue->QSelect->open(); !read.ok()) {
        // A table the query cannot read is a catalogue that did not open.
        m_cCatalogue->QSelect.reset();
        db.close();
        return zelto::Failure{db.aboutFile(read.error())};
    }
    m_cCatalogue->Model = std::make_unique<zelto::TCameraModel>(*m_cCatalogue->QSelect);
    return {};
}

// Another program may hold the file for longer than the wait at opening; once it lets go, the
// catalogue opens on the next try.
bool Tfrmzeltoplayer::OfferCatalogueRetry(const QString& sFailure)
{
    zelto::logFailure(zelto::lcCatalogue(), sFailure);
    QMessageBox box(QMessageBox::Warning, windowTitle(), sFailure, QMessageBox::Ok, this);
    QPushButton* retry = box.addButton(CatalogueRetryCaption(), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == retry;
}

// A catalogue that did not open at start-up is tried again when the user acts on the list.
bool Tfrmzeltoplayer::CatalogueReady()
{
    if (m_bDatabaseOpen)
        return m_cCameraList != nullptr;
    if (!OpenCatalogue())
        return false;
    RunSetUpSteps(false);
    return m_cCameraList != nullptr;
}

void Tfrmzeltoplayer::CloseCatalogue()
{
    if (!m_cCatalogue)
        return;
    if (zelto::TCameraQuery* query = m_cCatalogue->QSelect.get()) {
        if (m_bUnattended && m_cCameraList) {
            // The list would show a refused row in a message box that nobody answers now.
            QObject::disconnect(query, &zelto::TCameraQuery::checkFailed, m_cCameraList, nullptr);
            QObject::disconnect(query, &zelto::TCameraQuery::databaseError, m_cCameraList, nullptr);
        }
        const QString sName = query->currentRecord().NAME;
        if (const zelto::Result<void> closed = query->close(); !closed.ok())
            qCWarning(zelto::lcCatalogue).noquote()
                << QStringLiteral("Промените по камерата „%1“ не бяха записани в „%2“: %3")
                       .arg(sName, m_cCatalogue->DB.path(), closed.error());
    }
    m_cCatalogue->DB.close();
}

// Icons --------------------------------------------------------------------------------------------

QIcon Tfrmzeltoplayer::Icon32(const QString& sName)
{
    static const zelto::SvgIconList s_cList = zelto::SvgIconList::SVGIconImageList1();
    return s_cList.icon(sName);
}

QIcon Tfrmzeltoplayer::Icon16(const QString& sName)
{
    static const zelto::SvgIconList s_cList = zelto::SvgIconList::SVGIconImageList2();
    return s_cList.icon(sName);
}

// Play button ------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::SBPlayClick()
{
    zelto::TCameraQuery* query = QSelect();
    if (!query || query->isEmpty() || query->currentIndex() < 0)
        return;
    const zelto::CameraRecord row = query->currentRecord();
    PlayFile(zelto::PlayRow(row), row.NAME);
    ResumeIfPaused();
}

// Login retry ------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::ApplyPlayerStateError(TMPVBasePlayer* player, const QString& sMsg)
{
    if (!IsLoginFailure(sMsg))
        return;
    // The login belongs to the camera that refused it, whichever tab is active.
    if (TTabSheet* sheet = TabOfPlayer(player))
        LoginRefused(sheet);
}

void Tfrmzeltoplayer::LoginRefused(TTabSheet* sheet)
{
    if (m_bPromptOpen) {
        // One prompt at a time; each further refusal gets its own prompt afterwards, for its own tab.
        if (!m_yPendingLogins.contains(sheet->Data->PlayerId))
            m_yPendingLogins.append(sheet->Data->PlayerId);
        return;
    }
    AskLogin(sheet);
    while (!m_yPendingLogins.isEmpty()) {
        // A refusal whose tab has gone in the meantime is dropped.
        if (TTabSheet* next = TabOfPlayer(m_yPendingLogins.takeFirst()))
            AskLogin(next);
    }
}

void Tfrmzeltoplayer::AskLogin(TTabSheet* refused)
{
    QPointer<TTabSheet> sheet = refused;
    // The prompt names no camera: the caption of the tab brought forward does.
    cxPageVideo->setCurrentWidget(sheet);
    int nResult;
    QString sUser, sPassword;
    {
        m_bPromptOpen = true;
        TFrmUserPass prompt(this);
        prompt.ShowRefusalOf(sheet->Data->Filename);
        nResult = prompt.exec();
        sUser = prompt.UserName();
        sPassword = prompt.Password();
        m_bPromptOpen = false;
    }
    // While the prompt was open the tab may have gone.
    if (!sheet || !sheet->Data)
        return;
    if (nResult == TFrmUserPass::mrCancel)
        CancelLogin(sheet);
    else
        RetryLogin(sheet, sUser, sPassword);
}

void Tfrmzeltoplayer::CancelLogin(TTabSheet* sheet)
{
    CloseTab(sheet);
    if (cxPageVideo->count() > 0) {
        LoadFile();
        SyncUIWithPlayer();
    } else {
        DisableAllUI();
        ResetCaption();
    }
}

void Tfrmzeltoplayer::RetryLogin(TTabSheet* sheet, const QString& sUser, const QString& sPassword)
{
    TTabData* data = sheet->Data.get();
    data->Filename = zelto::AddCredentialsToURL(data->Filename, sUser, sPassword);
    if (data->Player)
        data->Connection->Open(data->Filename);
}

// About ------------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::SBAboutClick()
{
    PopupUnder(PopupAbout, SBAbout);
}

void Tfrmzeltoplayer::N10Click()
{
    TFrmAboutMain::execute(this);
}
