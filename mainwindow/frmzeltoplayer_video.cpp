// The controls that act on the current player's picture and sound: zoom, rotation, forced aspect,
// full screen with its floating bar, volume and mute, recording and screenshots.
#include "mainwindow/frmzeltoplayer.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "live/recording.h"
#include "live/recordingtarget.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/datapaths.h"
#include "settings/logcategories.h"
#include "settings/registrysettings.h"
#include "settings/scaling.h"
#include "widgets/iconlists.h"
#include "widgets/namedfileicons.h"
#include "widgets/tabsheet.h"
#include "widgets/togglegroup.h"
#include "widgets/videopanel.h"

namespace {

const double kZoomStep = 0.1;
const int kScreenShotNoticeMs = 6000;
const int kVolumeStep = 5;
const int kVolumeNoticeMs = 2000;
const int kPictureValueNoticeMs = 2000;
const int kDiskFullNoticeMs = 10000;
// A red dot and "REC" in the picture's top right corner, in libmpv's subtitle markup (colours are BGR).
const char* const kRecordingMark = "{\\an9}{\\fs28}{\\bord2}{\\c&H0000E0&}\u25CF REC";
const char* const kRecordingMarkId = "1";
const int kFSBarShowMargin = 80;
const int kFSBarHideMargin = 200;
const char* const kVideoFilterName = QT_TRANSLATE_NOOP("Tfrmzeltoplayer", "Video Files (mp4)");
const char* const kAllFilesFilter = QT_TRANSLATE_NOOP("Tfrmzeltoplayer", "All Files (*)");

// libmpv's own lines when a recording file cannot be made or written: "Disabling recording." follows
// every failure to start one, and one of the reasons comes before it.
const char* const kRecordingFailureLines[] = {mpvname::kRecordDisabledLine, mpvname::kRecordPacketFailedLine};
const char* const kNoFormatReason = "Output format not found.";
const char* const kCannotMuxReason = "Can't mux one of the input streams.";
const char* const kNoStreamsReason = "No streams.";
const char* const kRecordingFailureReasons[] = {mpvname::kRecordOpenFailedLine, kNoFormatReason,
    mpvname::kRecordHeaderFailedLine, kCannotMuxReason, kNoStreamsReason};

// libmpv's recorder says what went wrong in English, and in its own terms: the user is told what it
// means. A header that cannot be written is a full disk, or a camera's stream the format cannot hold:
// G.711 sound (A-law, µ-law), as cameras send it, goes into Matroska and QuickTime files, not MP4.
QString RecordingFailureText(const QString& sReason)
{
    if (sReason == QLatin1String(kNoFormatReason))
        return Tfrmzeltoplayer::tr("Форматът на записа се избира по разширението на името на файла: "
                                   "дайте име с разширение, например .mp4 или .mkv.");
    if (sReason == QLatin1String(mpvname::kRecordOpenFailedLine))
        return Tfrmzeltoplayer::tr("Файлът на записа не може да бъде създаден: проверете папката и правото "
                                   "да се пише в нея.");
    if (sReason == QLatin1String(mpvname::kRecordHeaderFailedLine) || sReason == QLatin1String(kCannotMuxReason))
        return Tfrmzeltoplayer::tr("Записът не може да започне: дискът е пълен или форматът на файла не побира "
                                   "потока на камерата. Звук G.711 (A-law, µ-law) се пази в .mkv и .mov, не в .mp4.");
    if (sReason == QLatin1String(kNoStreamsReason))
        return Tfrmzeltoplayer::tr("Няма какво да се запише: камерата още не изпраща поток.");
    if (sReason == QLatin1String(mpvname::kRecordPacketFailedLine))
        return Tfrmzeltoplayer::tr("Записът спря: дискът е пълен или във файла не може да се пише.");
    return Tfrmzeltoplayer::tr("Записът спря.");
}

QString VideoFilter()
{
    return Tfrmzeltoplayer::tr(kVideoFilterName) + QStringLiteral(" (*.mp4)");
}

template <std::size_t N> bool OneOf(const QString& sLine, const char* const (&yTexts)[N])
{
    for (const char* sText : yTexts)
        if (sLine == QLatin1String(sText))
            return true;
    return false;
}

// A chosen item has ticked or unticked itself already; the handlers decide the ticks.
void UndoOwnTick(QAction* item)
{
    item->setChecked(!item->isChecked());
}

void TickOnly(QMenu* menu, QAction* Sender)
{
    for (QAction* item : menu->actions())
        item->setChecked(item == Sender);
}

// A zoom that cannot be read counts as the natural size.
double CurrentZoom(TMPVBasePlayer* player)
{
    double fZoom = 0;
    if (player->GetPropertyDouble(mpvname::kVideoZoom, fZoom, false) != 0)
        return 0;
    return fZoom;
}

// A zoom typed by the user: "." is the only decimal separator, and the number must be finite.
bool ParseZoom(const QString& sText, double& fZoom)
{
    QLocale cFormat = QLocale::c();
    cFormat.setNumberOptions(QLocale::RejectGroupSeparator);
    bool bOk = false;
    fZoom = cFormat.toDouble(sText, &bOk);
    return bOk && std::isfinite(fZoom);
}

// Muted, the volume bar stands at 0 over the level the player keeps. A level of 1 or less counts as
// silence (a bar dragged down through 1), and stepping down to 0 keeps the last step's level.
bool MutedOverAKeptLevel(TMPVBasePlayer* player, const QScrollBar* bar)
{
    return player->Mute() && bar->value() == 0 && player->Volume() > 1.0;
}

} // namespace

void Tfrmzeltoplayer::ConnectVideoControls()
{
    connect(SBZoom, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBZoomClick);
    connect(SBRotate, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBRotateClick);
    connect(AspectRatio, &QToolButton::clicked, this, &Tfrmzeltoplayer::AspectRatioClick);
    const std::pair<QAction*, void (Tfrmzeltoplayer::*)(QAction*)> items[] = {
        {D1, &Tfrmzeltoplayer::D1Click},
        {Zoom1, &Tfrmzeltoplayer::Zoom1Click},
        {Zoom2, &Tfrmzeltoplayer::Zoom2Click},
        {EnterZoom1, &Tfrmzeltoplayer::EnterZoom1Click},
        {NormalPosition1, &Tfrmzeltoplayer::NormalPosition1Click},
        {Rotate90clockwise1, &Tfrmzeltoplayer::Rotate90clockwise1Click},
        {Rotate180clockwise1, &Tfrmzeltoplayer::Rotate180clockwise1Click},
        {Rotate270clockwise1, &Tfrmzeltoplayer::Rotate270clockwise1Click},
    };
    for (const auto& item : items) {
        QAction* action = item.first;
        auto fnHandler = item.second;
        connect(action, &QAction::triggered, this, [this, action, fnHandler] {
            UndoOwnTick(action);
            (this->*fnHandler)(action);
        });
    }
    for (QAction* item : PopupAspectRatio->actions())
        connect(item, &QAction::triggered, this, [this, item] {
            UndoOwnTick(item);
            A1Click(item);
        });
    connect(AZoomPlus, &QAction::triggered, this, &Tfrmzeltoplayer::AZoomPlusExecute);
    connect(AZoomMinus, &QAction::triggered, this, &Tfrmzeltoplayer::AZoomMinusExecute);

    connect(SBFullScreen, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBFullScreenClick);
    connect(SBMute, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBMuteClick);
    // Only the user's moves write the volume, not positions set by the program.
    connect(SBVolume, &QScrollBar::actionTriggered, this, [this](int) { SBVolumeScroll(SBVolume->sliderPosition()); });
    connect(SBRecord, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBRecordClick);
    connect(SBStopRecording, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBStopRecordingClick);
    connect(SBScreenShot, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBScreenShotClick);
}

// Zoom, rotation, aspect --------------------------------------------------------------------------

void Tfrmzeltoplayer::SBZoomClick()
{
    PopupUnder(PopupZoom, SBZoom);
}

void Tfrmzeltoplayer::SBRotateClick()
{
    PopupUnder(PopupRotate, SBRotate);
}

void Tfrmzeltoplayer::AspectRatioClick()
{
    PopupUnder(PopupAspectRatio, AspectRatio);
}

void Tfrmzeltoplayer::ZoomCheck(QAction* Sender)
{
    TickOnly(PopupZoom, Sender);
    // libmpv's zoom is a power of two; people read a size.
    const int nPercent = qRound(100 * std::exp2(CurrentZoom(cPlayer)));
    ShowOnPicture(tr("Мащаб: %1%").arg(nPercent), kPictureValueNoticeMs);
}

void Tfrmzeltoplayer::RotateCheck(QAction* Sender)
{
    TickOnly(PopupRotate, Sender);
    std::string sDegrees;
    if (cPlayer->GetPropertyString(mpvname::kVideoRotate, sDegrees, false) == 0)
        ShowOnPicture(tr("Завъртане: %1°").arg(QString::fromStdString(sDegrees)), kPictureValueNoticeMs);
}

void Tfrmzeltoplayer::Zoom1Click(QAction* Sender)
{
    if (!cPlayer)
        return;
    cPlayer->SetPropertyDouble(mpvname::kVideoZoom, CurrentZoom(cPlayer) + kZoomStep);
    ZoomCheck(Sender);
}

void Tfrmzeltoplayer::Zoom2Click(QAction* Sender)
{
    if (!cPlayer)
        return;
    cPlayer->SetPropertyDouble(mpvname::kVideoZoom, CurrentZoom(cPlayer) - kZoomStep);
    ZoomCheck(Sender);
}

void Tfrmzeltoplayer::AZoomPlusExecute()
{
    Zoom1Click(Zoom1);
}

void Tfrmzeltoplayer::AZoomMinusExecute()
{
    Zoom2Click(Zoom2);
}

void Tfrmzeltoplayer::D1Click(QAction* Sender)
{
    if (!cPlayer)
        return;
    cPlayer->SetPropertyInt64(mpvname::kVideoZoom, 0);
    ZoomCheck(Sender);
}

void Tfrmzeltoplayer::EnterZoom1Click(QAction* Sender)
{
    if (!cPlayer)
        return;
    const QString sAnswer = QInputDialog::getText(this, tr("Zoom "), QString()).trimmed();
    if (sAnswer.isEmpty() || !cPlayer)
        return;
    double fZoom = 0;
    if (!ParseZoom(sAnswer, fZoom)) {
        const QString sText = tr("Enter valid zoom");
        zelto::logFailure(zelto::lcPlayer(), sText);
        QMessageBox::critical(this, windowTitle(), sText, QMessageBox::Ok);
        return;
    }
    cPlayer->SetPropertyDouble(mpvname::kVideoZoom, fZoom);
    ZoomCheck(Sender);
}

void Tfrmzeltoplayer::RotateTo(QAction* Sender, const char* sDegrees)
{
    if (!cPlayer)
        return;
    cPlayer->SetPropertyString(mpvname::kVideoRotate, sDegrees);
    RotateCheck(Sender);
}

void Tfrmzeltoplayer::NormalPosition1Click(QAction* Sender)
{
    RotateTo(Sender, "0");
}

void Tfrmzeltoplayer::Rotate90clockwise1Click(QAction* Sender)
{
    RotateTo(Sender, "90");
}

void Tfrmzeltoplayer::Rotate180clockwise1Click(QAction* Sender)
{
    RotateTo(Sender, "180");
}

void Tfrmzeltoplayer::Rotate270clockwise1Click(QAction* Sender)
{
    RotateTo(Sender, "270");
}

void Tfrmzeltoplayer::A1Click(QAction* Sender)
{
    if (!cPlayer)
        return;
    TTabData* data = GetTabData();
    const QString sCaption = QString(Sender->text()).remove(QLatin1Char('&'));
    if (Sender == A1) {
        // Before the picture's shape is known libmpv takes no empty value; "-1" restores its own shape.
        if (data)
            cPlayer->SetVideoAspect(
                data->DefaultAspect.isEmpty() ? std::string(mpvname::kOwnAspect) : data->DefaultAspect.toStdString());
    } else {
        cPlayer->SetVideoAspect(sCaption.toStdString());
    }
    if (data)
        data->ChosenAspect = Sender == A1 ? QString() : sCaption;
    TickOnly(PopupAspectRatio, Sender);
    ShowOnPicture(tr("Пропорции: %1").arg(sCaption), kPictureValueNoticeMs);
}

// Full screen ------------------------------------------------------------------------------------------

QIcon Tfrmzeltoplayer::IconOnBlack32(const QString& sName)
{
    // Full screen switches the skin off: the normal ink would be dark on the bar's black.
    static const zelto::SvgIconList s_cList(
        32, {QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("stop")}, 1.0, QPalette::BrightText);
    return s_cList.icon(sName);
}

void Tfrmzeltoplayer::SBFullScreenClick()
{
    if (cPlayer)
        VideoFullScreen(PHead->isVisible());
}

void Tfrmzeltoplayer::PVideoDblClick()
{
    VideoFullScreen(PHead->isVisible());
}

void Tfrmzeltoplayer::FSBarMouseMove(QWidget*, int, int Y)
{
    const bool bFullScreen = windowFlags().testFlag(Qt::FramelessWindowHint) && isMaximized();
    TTabSheet* sheet = ActiveTab();
    if (!bFullScreen || cxPageVideo->count() == 0 || !sheet || !sheet->VideoPanel() || !FSBar)
        return;
    const int nHeight = sheet->VideoPanel()->height();
    if (Y > nHeight - zelto::scaled(kFSBarShowMargin, Scale)) {
        const QRect cWindow = frameGeometry();
        FSBar->setGeometry(
            cWindow.left(), cWindow.top() + cWindow.height() - FSBar->height(), cWindow.width(), FSBar->height());
        FSBar->show();
        FSBar->raise();
        const std::pair<QToolButton*, QToolButton*> copies[] = {
            {FSBarPlay, SBPlay}, {FSBarPause, SBPause}, {FSBarStop, SBStop}};
        for (const auto& copy : copies) {
            copy.first->setChecked(copy.second->isChecked());
            copy.first->setEnabled(copy.second->isEnabled());
        }
    }
    if (Y < nHeight - zelto::scaled(kFSBarHideMargin, Scale))
        FSBar->hide();
}

// Sound ---------------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::SBMuteClick()
{
    if (!cPlayer)
        return;
    if (cPlayer->Mute()) {
        cPlayer->Mute(false);
        SetMuteIcon(false);
        cPlayer->Volume(100);
        SBVolume->setValue(static_cast<int>(cPlayer->Volume()));
    } else {
        cPlayer->Mute(true);
        SetMuteIcon(true);
        SBVolume->setValue(0);
    }
}

void Tfrmzeltoplayer::SBVolumeScroll(int ScrollPos)
{
    if (!cPlayer)
        return;
    cPlayer->Volume(ScrollPos); // 0 is not sent: the volume keeps its last value
    // Decided on the volume the player is going to have: the one just sent, or else the last one it
    // reported (its reports lag, and deciding on a stale one would keep a raised volume muted).
    const double fVolume = ScrollPos > 0 ? ScrollPos : cPlayer->Volume();
    const bool bMuted = fVolume <= 1.0;
    cPlayer->Mute(bMuted);
    SetMuteIcon(bMuted);
}

void Tfrmzeltoplayer::StepVolume(int nSteps)
{
    if (!cPlayer || nSteps == 0)
        return;
    int nFrom = SBVolume->value();
    if (nSteps > 0 && MutedOverAKeptLevel(cPlayer, SBVolume)) {
        // The first step up gives the kept level back.
        nFrom = static_cast<int>(cPlayer->Volume());
        --nSteps;
    }
    const int nVolume = std::clamp(nFrom + nSteps * kVolumeStep, SBVolume->minimum(), SBVolume->maximum());
    SBVolume->setValue(nVolume);
    if (nVolume > 0) {
        SBVolumeScroll(nVolume);
    } else {
        // The bar's own 0 keeps the last volume audible; stepped down to 0 the sound goes.
        cPlayer->Mute(true);
        SetMuteIcon(true);
    }
    ShowOnPicture(tr("Сила на звука: %1%").arg(nVolume), kVolumeNoticeMs);
}

// Recording -----------------------------------------------------------------------------------------------

void Tfrmzeltoplayer::SBRecordClick()
{
    TTabData* data = GetTabData();
    if (!cPlayer || !data) {
        SBRecord->setChecked(false);
        return;
    }
    // One recording per tab: pressed again, the button ends the one it shows.
    if (data->Recording->IsRecording()) {
        m_cRecordGroup->press(SBStopRecording);
        SBStopRecordingClick();
        return;
    }
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
        SaveDialog1->setOption(QFileDialog::HideNameFilterDetails);
        zelto::UseNamedFileIcons(SaveDialog1);
        SaveDialog1->setNameFilters({VideoFilter(), tr(kAllFilesFilter)});
    }
    SaveDialog1->setDefaultSuffix(QString());
    SaveDialog1->setDirectory(zelto::RecordingStartFolder(StoredSettings().ReadRegRecordFolder()));
    SaveDialog1->selectNameFilter(VideoFilter());
    const QString sSuggested = zelto::RecordingSuggestion(data->Title, QDateTime::currentDateTime());
    SaveDialog1->selectFile(sSuggested);
    // Only the name is selected: typing replaces it and keeps the extension.
    if (auto* edit = SaveDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setSelection(0, QFileInfo(sSuggested).completeBaseName().size());
    const bool bChosen = SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty();
    // The tab may have gone while the dialog was open.
    data = GetTabData();
    if (!bChosen || !cPlayer || !data) {
        SBRecord->setChecked(false);
        return;
    }
    // The dialog gives the entry back without its pattern.
    const bool bVideoFilter = SaveDialog1->selectedNameFilter().startsWith(tr(kVideoFilterName));
    const QString sPath = zelto::RecordingTarget(SaveDialog1->selectedFiles().first(), bVideoFilter);
    // Only a folder that takes files is offered again; a failing one is reported once, by the recording.
    if (const QString sFolder = QFileInfo(sPath).absolutePath(); zelto::FolderTakesFiles(sFolder))
        if (zelto::Result<void> written = StoredSettings().WriteRegRecordFolder(sFolder); !written.ok())
            zelto::logFailure(zelto::lcSettings(), written.error());
    m_nRecordNoteId = data->PlayerId;
    m_sRecordNote.clear();
    data->Recording->Start(sPath);
    SBRecord->setChecked(true);
    MarkRecording(cPlayer, true);
    ShowRecordingTime();
}

void Tfrmzeltoplayer::SBStopRecordingClick()
{
    if (!cPlayer) {
        SBStopRecording->setChecked(false);
        return;
    }
    // Ending the recording closes the file; libmpv writes what a complete MP4 needs at that point.
    if (TTabData* data = GetTabData()) {
        data->Recording->Stop();
        MarkRecording(data->Player.get(), false);
    }
    ShowRecordingTime();
}

void Tfrmzeltoplayer::ShowRecordingTime()
{
    TTabData* data = GetTabData();
    const bool bRecording = data && data->Recording && data->Recording->IsRecording();
    LRecording->setVisible(bRecording);
    ShowRecordButton(bRecording ? data->Recording->File() : QString());
    if (!bRecording) {
        m_cRecordClock->stop();
        return;
    }
    const qint64 nSeconds = data->Recording->Seconds();
    LRecording->setText(
        tr("REC %1:%2").arg(nSeconds / 60, 2, 10, QLatin1Char('0')).arg(nSeconds % 60, 2, 10, QLatin1Char('0')));
    if (!m_cRecordClock->isActive())
        m_cRecordClock->start();
}

void Tfrmzeltoplayer::ShowRecordButton(const QString& sFile)
{
    // Down while the tab shown records, up otherwise (the stop button keeps its own state).
    if (!sFile.isEmpty())
        m_cRecordGroup->press(SBRecord);
    else if (SaveDialog1 == nullptr || !SaveDialog1->isVisible())
        SBRecord->setChecked(false);
    SBRecord->setToolTip(sFile.isEmpty() ? tr("Запис")
                                         : tr("Записва в %1.\nНатиснете отново или „Стоп на записа“, за да спрете.")
                                               .arg(QDir::toNativeSeparators(sFile)));
}

void Tfrmzeltoplayer::MarkRecording(TMPVBasePlayer* player, bool bRecording)
{
    // An overlay of its own: the texts shown on the picture come and go without covering it.
    // The data is required even by the format that removes the overlay, which ignores it; an empty one
    // would be dropped from the command and the mark would stay.
    player->Command({mpvname::kOsdOverlay, kRecordingMarkId, bRecording ? mpvname::kAssEvents : mpvname::kOverlayNone,
        kRecordingMark});
    emit recordingMarkShown(bRecording);
}

bool Tfrmzeltoplayer::RecordingErrorConsumed(TTabSheet* sheet, const QString& sMsg)
{
    TTabData* data = sheet ? sheet->Data.get() : nullptr;
    if (!data || !data->Recording || !data->Recording->IsRecording())
        return false;
    const QString sLine = sMsg.trimmed();
    if (!OneOf(sLine, kRecordingFailureLines)) {
        // libmpv gives the reason in a line of its own before the final word; kept for the report.
        if (OneOf(sLine, kRecordingFailureReasons) && (m_nRecordNoteId != data->PlayerId || m_sRecordNote.isEmpty())) {
            m_nRecordNoteId = data->PlayerId;
            m_sRecordNote = sLine;
        }
        return false;
    }
    if (data->Recording->IsWaitingForRoom())
        return true; // libmpv's last words on the part that filled the disk
    const QString sFile = data->Recording->File();
    const QString sReason = m_nRecordNoteId == data->PlayerId && !m_sRecordNote.isEmpty() ? m_sRecordNote : sLine;
    // Only a write that failed can be for want of room: a file that could not be made was not written.
    const bool bWriteFailed = sReason == QLatin1String(mpvname::kRecordHeaderFailedLine) ||
        sReason == QLatin1String(mpvname::kRecordPacketFailedLine);
    if (bWriteFailed && TRecording::DiskIsFull(sFile)) {
        WaitForRoomToRecord(sheet);
        return true;
    }
    const QString sWhy = RecordingFailureText(sReason);
    // Reported once: the tab no longer counts as recording, and the same name may be tried again.
    data->Recording->Stop();
    MarkRecording(data->Player.get(), false);
    m_sRecordNote.clear();
    if (data->Player.get() == cPlayer)
        SBRecord->setChecked(false);
    ShowRecordingTime();
    const QString sReport = sWhy + QLatin1Char('\n') + QDir::toNativeSeparators(sFile);
    zelto::logFailure(zelto::lcPlayer(), sReport);
    QMessageBox::critical(this, windowTitle(), sReport, QMessageBox::Ok);
    return true;
}

void Tfrmzeltoplayer::WaitForRoomToRecord(TTabSheet* sheet)
{
    // Not a failure of the recording: it goes on by itself once the disk has room, in its next part.
    TTabData* data = sheet->Data.get();
    m_sRecordNote.clear();
    const QString sFolder = QDir::toNativeSeparators(QFileInfo(data->Recording->File()).absolutePath());
    const QString sReport = tr("Дискът е пълен: %1. Записът продължава в нов файл, щом там има място.").arg(sFolder);
    zelto::logFailure(zelto::lcPlayer(), sReport);
    data->Recording->WaitForRoom();
    ShowOnPlayer(data->Player.get(), sReport, kDiskFullNoticeMs);
}

void Tfrmzeltoplayer::WatchRecording(TRecording* recording, TMPVBasePlayer* player)
{
    // The recording is freed before its player.
    connect(recording, &TRecording::resumed, this, [this, player](const QString& sFile) {
        const QString sReport = tr("Дискът има място: записът продължава в %1.").arg(QDir::toNativeSeparators(sFile));
        qCInfo(zelto::lcPlayer).noquote() << sReport;
        ShowOnPlayer(player, sReport, kDiskFullNoticeMs);
    });
}

void Tfrmzeltoplayer::ShowOnPlayer(TMPVBasePlayer* player, const QString& sText, int nMs)
{
    player->ShowText(sText.toStdString(), nMs);
    if (player == cPlayer)
        emit pictureTextShown(sText);
}

// Screenshots ----------------------------------------------------------------------------------------------

// The screenshots folder, made when missing; its path, or none once the failure has been reported.
QString Tfrmzeltoplayer::ScreenShotFolder()
{
    const QString sFolder = zelto::DataPaths::file(QStringLiteral("screenshots"));
    std::error_code cError;
    std::filesystem::create_directories(std::filesystem::path(sFolder.toStdString()), cError);
    if (cError) {
        const QString sReport = QString::fromLocal8Bit(cError.message().c_str()) + QLatin1Char('\n') + sFolder;
        zelto::logFailure(zelto::lcPlayer(), sReport);
        QMessageBox::critical(this, windowTitle(), sReport, QMessageBox::Ok);
        return QString();
    }
    return sFolder;
}

void Tfrmzeltoplayer::SBScreenShotClick()
{
    if (!cPlayer)
        return;
    const QString sFolder = ScreenShotFolder();
    if (sFolder.isEmpty())
        return;
    const QString sName = m_cScreenShotNames.Take(sFolder, QDateTime::currentDateTime());
    const QString sShownFolder = QDir::toNativeSeparators(sFolder);
    // Said once the file is there: libmpv has written it when the command returns.
    if (cPlayer->ScreenShotToFile(QDir(sFolder).filePath(sName).toStdString(), std::string()) == 0) {
        ShowOnPicture(tr("%1\nв папка %2").arg(sName, sShownFolder), kScreenShotNoticeMs);
        return;
    }
    std::int64_t nWidth = 0;
    const bool bPicture = cPlayer->GetPropertyInt64(mpvname::kWidth, nWidth, false) == 0 && nWidth > 0;
    const QString sWhy = bPicture
        ? tr("Снимката на екрана не е направена: папката %1 не приема файлове.").arg(sShownFolder)
        : tr("Снимката на екрана не е направена: още няма картина.");
    zelto::logFailure(zelto::lcPlayer(), sWhy);
    ShowOnPicture(sWhy, kScreenShotNoticeMs);
}

void Tfrmzeltoplayer::OpenScreenShotsClick()
{
    const QString sFolder = ScreenShotFolder();
    // The desktop may have no file manager; the item then does nothing, the log says why.
    if (!sFolder.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(sFolder)))
        qCWarning(zelto::lcApp).noquote() << "the desktop did not open" << sFolder;
}
