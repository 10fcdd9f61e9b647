// The camera catalogue the window owns, the play button, the login retry and the About box.
#include "app/frmzeltoplayer.h"

#include "app/connectionstate.h"

#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTreeView>
#include <QLineEdit>
#include <QToolButton>

#include "app/cataloguehandles.h"
#include "app/tabsheet.h"
#include "catalogue/cameradatabase.h"
#include "catalogue/cameralist.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/logcategories.h"
#include "windows/frmaboutmain.h"
#include "windows/frmuserpass.h"
#include "windows/iconlists.h"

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
    m_cCatalogue = std::make_unique<TCatalogueHandles>();
    const QString sResult = m_cCatalogue->DB.CONNSqlLiteDB();
    if (sResult != QLatin1String("OK")) {
        QMessageBox::warning(this, windowTitle(), sResult, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    m_cCatalogue->QSelect = std::make_unique<zelto::TCameraQuery>(m_cCatalogue->DB);
    if (!m_cCatalogue->QSelect->open()) {
        // A table the query cannot read (a column missing) is a catalogue that did not open.
        QMessageBox::warning(this, windowTitle(), m_cCatalogue->QSelect->lastError(), QMessageBox::Ok, QMessageBox::Ok);
        m_cCatalogue->QSelect.reset();
        m_cCatalogue->DB.close();
        return false;
    }
    m_cCatalogue->Model = std::make_unique<zelto::TCameraModel>(*m_cCatalogue->QSelect);
    m_bDatabaseOpen = true;
    return true;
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
        if (!query->close())
            qCWarning(zelto::lcCatalogue).noquote()
                << QStringLiteral("Промените по камерата „%1“ не бяха записани в „%2“: %3")
                       .arg(sName, m_cCatalogue->DB.path(), query->lastError());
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
        nResult = prompt.exec();
        sUser = prompt.EdSSHUser->text();
        sPassword = prompt.EdSSHPass->text();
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
