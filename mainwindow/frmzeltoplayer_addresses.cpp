// Addresses that come from outside the window's own menus: the command line, a second start, a drop.
#include "mainwindow/frmzeltoplayer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <algorithm>

#include "catalogue/cameraquery.h"
#include "mainwindow/addresstext.h"
#include "mainwindow/playerroom.h"
#include "settings/logcategories.h"

namespace {

QString ManyTabsQuestion(int nNewTabs)
{
    return Tfrmzeltoplayer::tr("Получени са %1 адреса за нови табове. Всеки таб е отделен плейър и много табове "
                               "наведнъж могат да изчерпят паметта на компютъра.\n\nДа се отворят ли всички?")
        .arg(nNewTabs);
}

} // namespace

QString Tfrmzeltoplayer::TitleOfAddress(const QString& sAddress) const
{
    const QString sCamera = QSelect() ? QSelect()->nameOfAddress(sAddress) : QString();
    return sCamera.isEmpty() ? zelto::AddressText::Title(sAddress) : sCamera;
}

bool Tfrmzeltoplayer::OpensNewTab(const QString& url)
{
    return !FindTabByUrl(url) && !(SingleTab && GetPlayerFromActiveTab());
}

int Tfrmzeltoplayer::NewTabCount(const QStringList& yAddresses)
{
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
    box.setEscapeButton(first);
    box.exec();
    return box.clickedButton() == all;
}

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
        const QString sShortage = OpensNewTab(sAddress) ? room.Shortage() : QString();
        if (!sShortage.isEmpty()) {
            const QStringList yLeftOut = yAgreed.mid(i);
            SayAddressesLeftOut(yLeftOut, sShortage);
            QMessageBox::warning(this, windowTitle(),
                tr("Не са отворени още %1 адреса: %2 Списъкът им е в дневника на програмата.")
                    .arg(yLeftOut.size())
                    .arg(sShortage));
            return;
        }
        PlayFile(sAddress, TitleOfAddress(sAddress));
        ResumeIfPaused();
    }
}

void Tfrmzeltoplayer::BringToFront()
{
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
