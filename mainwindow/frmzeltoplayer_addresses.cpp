// Addresses handed to the window: the command line, a second start, a drop, and the open file and address boxes.
#include "mainwindow/frmzeltoplayer.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <algorithm>

#include "catalogue/cameraquery.h"
#include "mainwindow/addresstext.h"
#include "mainwindow/playerroom.h"
#include "settings/logcategories.h"

namespace {

// A free function has no tr() of its own, so the class's is borrowed and the text stays in the
// window's translation context.
QString ManyTabsQuestion(int nNewTabs)
{
    return Tfrmzeltoplayer::tr("Получени са %1 адреса за нови табове. Всеки таб е отделен плейър и много табове "
                               "наведнъж могат да изчерпят паметта на компютъра.\n\nДа се отворят ли всички?")
        .arg(nNewTabs);
}

// What mpv plays among the usual video files; anything else is still reachable through "all files".
const char* const kVideoPatterns =
    "*.mp4 *.m4v *.mkv *.webm *.avi *.mov *.ts *.m2ts *.mts *.mpg *.mpeg *.vob *.flv *.wmv *.3gp *.ogv";

} // namespace

void Tfrmzeltoplayer::AOpenFileClick()
{
    const QString sFilters =
        tr("Видео файлове (%1)").arg(QLatin1String(kVideoPatterns)) + QStringLiteral(";;") + tr("Всички файлове (*)");
    // Qt's own dialog, in Bulgarian like the rest, whatever the desktop offers.
    const QString sFile = QFileDialog::getOpenFileName(
        this, tr("Отвори файл"), QString(), sFilters, nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling the dialog gives an empty name, and then nothing is played.
    if (!sFile.isEmpty())
        PlayTypedAddress(sFile);
}

void Tfrmzeltoplayer::AOpenAddressClick()
{
    bool bOk = false;
    const QString sAddress = QInputDialog::getText(
        this, tr("Отвори адрес"), tr("Адрес на поток (rtsp://, http://, …):"), QLineEdit::Normal, QString(), &bOk)
                                 .trimmed();
    // The text was trimmed first, so an entry of blanks alone counts as empty and is dropped
    // without a warning.
    if (bOk && !sAddress.isEmpty())
        PlayTypedAddress(sAddress);
}

// Normalizes the text against the current directory, then hands it on as a list of one, so it
// passes the same tab limit and shortage checks as a batch. On failure the error is logged, the
// user sees the text as entered, and nothing plays.
void Tfrmzeltoplayer::PlayTypedAddress(const QString& sText)
{
    const zelto::Result<QString> address = zelto::AddressText::Normalize(sText, QDir::currentPath());
    if (!address.ok()) {
        zelto::logFailure(zelto::lcPlayer(), address.error());
        QMessageBox::warning(this, windowTitle(), tr("„%1“ не е адрес на поток или съществуващ файл.").arg(sText));
        return;
    }
    PlayAddresses({address.value()});
}

QString Tfrmzeltoplayer::TitleOfAddress(const QString& sAddress) const
{
    // QSelect() is null while there is no catalogue, and an unknown address gives an empty name;
    // both fall back to the title made from the address itself.
    const QString sCamera = QSelect() ? QSelect()->nameOfAddress(sAddress) : QString();
    return sCamera.isEmpty() ? zelto::AddressText::Title(sAddress) : sCamera;
}

// The answer depends on the tabs open at this moment, so it can change after each address played
// and must be asked again.
bool Tfrmzeltoplayer::OpensNewTab(const QString& url)
{
    return !FindTabByUrl(url) && !(SingleTab && GetPlayerFromActiveTab());
}

int Tfrmzeltoplayer::NewTabCount(const QStringList& yAddresses)
{
    // A set, because a repeated address gets one tab: A, B, A with neither open counts as 2.
    QSet<QString> yNew;
    for (const QString& sAddress : yAddresses)
        if (OpensNewTab(sAddress))
            yNew.insert(sAddress);
    // In single-tab mode the first address makes the tab and the others re-use it.
    return SingleTab ? std::min(int(yNew.size()), 1) : int(yNew.size());
}

bool Tfrmzeltoplayer::AllAddressesAgreedTo(int nNewTabs)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), ManyTabsQuestion(nNewTabs), QMessageBox::NoButton, this);
    QPushButton* all = box.addButton(tr("Всички (%1)").arg(nNewTabs), QMessageBox::AcceptRole);
    QPushButton* first = box.addButton(tr("Само първите %1").arg(MAX_TABS_AT_ONCE), QMessageBox::RejectRole);
    box.setDefaultButton(first);
    // Escape and closing the box count as the limited choice, so the full batch opens only when
    // its own button is chosen.
    box.setEscapeButton(first);
    box.exec();
    return box.clickedButton() == all;
}

// Returns the addresses to play, in their given order. With a limit of 16 and 18 different new
// addresses, a refusal keeps the first 16 and logs the other 2.
QStringList Tfrmzeltoplayer::AddressesAgreedTo(const QStringList& yAddresses)
{
    const int nNewTabs = NewTabCount(yAddresses);
    if (nNewTabs <= MAX_TABS_AT_ONCE || AllAddressesAgreedTo(nNewTabs))
        return yAddresses;
    // Addresses already open, and repeats of those kept, only switch tabs: they stay.
    QStringList yAgreed, yLeftOut;
    QSet<QString> yNewKept;
    for (const QString& sAddress : yAddresses) {
        const bool bNew = OpensNewTab(sAddress) && !yNewKept.contains(sAddress);
        // Only new addresses count against the limit, so the loop goes on past it to pick up later
        // ones that need no tab.
        if (bNew && yNewKept.size() >= MAX_TABS_AT_ONCE) {
            yLeftOut.append(sAddress);
            continue;
        }
        if (bNew)
            yNewKept.insert(sAddress);
        yAgreed.append(sAddress);
    }
    SayAddressesLeftOut(yLeftOut, QStringLiteral("the user opened only the first %1").arg(MAX_TABS_AT_ONCE));
    return yAgreed;
}

// The reason and the list go in through one two-argument arg() call, so a percent sequence inside
// the reason is not taken for a place marker.
void Tfrmzeltoplayer::SayAddressesLeftOut(const QStringList& yLeftOut, const QString& sWhy)
{
    // Kept in the log, so that none of them is lost.
    zelto::logFailure(zelto::lcPlayer(),
        QStringLiteral("%1 address(es) not opened (%2):\n  %3")
            .arg(yLeftOut.size())
            .arg(sWhy, yLeftOut.join(QStringLiteral("\n  "))));
}

void Tfrmzeltoplayer::PlayAddresses(const QStringList& yAddresses)
{
    const QStringList yAgreed = AddressesAgreedTo(yAddresses);
    const TPlayerRoom room;
    for (int i = 0; i < yAgreed.size(); ++i) {
        const QString& sAddress = yAgreed.at(i);
        // Asked before each address, since those played earlier in the loop may have opened tabs
        // or used up the room. An address that needs no new tab skips the shortage check.
        const QString sShortage = OpensNewTab(sAddress) ? room.Shortage() : QString();
        if (!sShortage.isEmpty()) {
            // The rest of the batch is given up from here, including addresses that would only
            // have switched tabs.
            const QStringList yLeftOut = yAgreed.mid(i);
            SayAddressesLeftOut(yLeftOut, sShortage);
            QMessageBox::warning(this, windowTitle(),
                tr("Не са отворени още %1 адреса: %2 Списъкът им е в дневника на програмата.")
                    .arg(yLeftOut.size())
                    .arg(sShortage));
            return;
        }
        PlayFile(sAddress, TitleOfAddress(sAddress));
        // PlayFile may merely show a tab that was already open, and its player may have been left
        // paused.
        ResumeIfPaused();
    }
}

void Tfrmzeltoplayer::BringToFront()
{
    // Only for a minimized window: showNormal() would also take a maximized one out of that state.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Tfrmzeltoplayer::TakeHandedOverAddresses(const QStringList& yAddresses)
{
    // Forward first: the question about many addresses must be seen.
    BringToFront();
    PlayAddresses(yAddresses);
}
