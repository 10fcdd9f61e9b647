#include <QDir>
#include <QMessageBox>

#include <iostream>

#include "app/commandline.h"
#include "app/displayloss.h"
#include "app/instanceclient.h"
#include "app/instanceserver.h"
#include "app/signalwatcher.h"
#include "app/singleinstancelock.h"
#include "app/startup/displaycheck.h"
#include "app/startup/programstart.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/ui/frmmulticam.h"
#include "mainwindow/frmzeltoplayer.h"
#include "settings/datapaths.h"
#include "settings/logcategories.h"
#include "widgets/zeltoapplication.h"

namespace {

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList yArgs;
    for (int i = 1; i < argc; ++i)
        yArgs.append(QString::fromLocal8Bit(argv[i]));
    return yArgs;
}

// Addresses from later starts of the same user arrive here, beside the lock.
void ListenForLaterStarts(zelto::InstanceServer& server, const zelto::SingleInstanceLock& lock)
{
    if (!lock.held())
        return;
    if (const zelto::Result<void> listening = server.Listen(QString::fromStdString(lock.folder())); !listening.ok())
        std::cerr << "zelto: " << listening.error().toStdString() << "\n";
}

// With nowhere to show a window, the addresses can still go to a copy running on a display.
int EndWithoutDisplay(const zelto::CommandLine& commandLine, const std::string& sNoDisplay)
{
    zelto::SingleInstanceLock instanceLock;
    if (instanceLock.FindRunningCopy())
        return zelto::InstanceClient::HandOver(
            QString::fromStdString(instanceLock.folder()), commandLine.addresses(), std::cerr);
    std::cerr << "zelto: " << sNoDisplay << "\n";
    return zelto::DisplayCheck::kNoDisplayExit;
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before anything else: help, version and mistakes need no display and no lock.
    const zelto::CommandLine commandLine = zelto::CommandLine::Parse(ArgumentsOf(argc, argv), QDir::currentPath());
    if (commandLine.action() != zelto::CommandLine::Action::Run)
        return commandLine.Answer(std::cout, std::cerr);
    const std::string sNoDisplay = zelto::DisplayCheck::Missing();
    if (!sNoDisplay.empty())
        return EndWithoutDisplay(commandLine, sNoDisplay);

    // Held to the end of the process. A second start by the same user hands its addresses over and
    // ends; a lock that cannot be taken for any other reason is reported, and the program runs on.
    zelto::SingleInstanceLock instanceLock;
    const zelto::SingleInstanceLock::Outcome eLock = instanceLock.acquire();
    instanceLock.Report(std::cerr, eLock);
    if (eLock == zelto::SingleInstanceLock::Outcome::HeldByAnother)
        return zelto::InstanceClient::HandOver(
            QString::fromStdString(instanceLock.folder()), commandLine.addresses(), std::cerr);

    int nQtArgc = 1; // the command line has been read: none of it is Qt's
    zelto::ProgramStart start(nQtArgc, argv, zelto::ProgramStart::NoDisplay::EndWithReason);
    // Before anything can wait for an answer: a logout while a start-up message box is open ends the
    // program as it ends at any other time.
    zelto::WatchTerminationSignals();
    zelto::InstanceServer instanceServer;
    ListenForLaterStarts(instanceServer, instanceLock);

    // The cameras asked for start connecting as soon as their panels exist, before the catalogue
    // and the rest of the window; the hidden windows below are made while they connect.
    Tfrmzeltoplayer frmzeltoplayer(commandLine.addresses());
    zelto::CloseOnTerminationSignals(&frmzeltoplayer);
    zelto::CloseInOrderWhenTheDisplayGoes(&frmzeltoplayer);
    QObject::connect(&instanceServer, &zelto::InstanceServer::addressesReceived, &frmzeltoplayer,
        &Tfrmzeltoplayer::TakeHandedOverAddresses);
    frmzeltoplayer.show();
    new TfrmMulticam(&frmzeltoplayer); // hidden, for the whole run; the window deletes it
    // The catalogue editor lives hidden for the whole run; it needs the catalogue to be open.
    if (frmzeltoplayer.DatabaseOpen())
        new TFrmCameraSettings(&frmzeltoplayer);
    // Said once, over the window: the cameras were copied from the read-only program folder.
    const QString sNotice = zelto::DataPaths::takeNotice();
    if (!sNotice.isEmpty()) {
        qCInfo(zelto::lcSettings).noquote() << sNotice;
        QMessageBox::information(&frmzeltoplayer, QApplication::applicationDisplayName(), sNotice);
    }
    return start.application().exec();
}
