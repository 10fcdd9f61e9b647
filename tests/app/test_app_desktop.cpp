// The main window on a desktop with a window manager: its size and place across starts, the
// maximised state, the toolbar at the window's scale, the first show's steps, and the close that
// the termination signals run.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <functional>

#include "app/signalwatcher.h"
#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/scaling.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"
#include "widgets/elidedlabel.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

QVariant Stored(const char* sName)
{
    QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    store.sync(); // another process may have written it
    return store.value(QLatin1String(sName));
}

QSize StoredSize()
{
    return {Stored("Width").toInt(), Stored("Height").toInt()};
}

bool IsMaximisedByTheWindowManager(const QWidget* w)
{
    return w->isMaximized() && w->frameGeometry() == w->screen()->availableGeometry();
}

bool IsFramed(const QWidget* w)
{
    return !(w->frameGeometry().size() - w->size()).isNull();
}

// The frame's centre may sit half a pixel off the screen's with an odd size.
bool IsCentred(const QWidget* w)
{
    const QPoint offset = w->frameGeometry().center() - w->screen()->availableGeometry().center();
    return offset.manhattanLength() <= 2;
}

// Double-clicking the title bar maximises and restores the window, as openbox does by default. A busy
// machine may stretch the two clicks past the double-click time: the user would click again.
bool DoubleClickTitleBar(const QWidget* w, const std::function<bool()>& done)
{
    for (int nTry = 0; nTry < 3; ++nTry) {
        const QRect frame = w->frameGeometry();
        const QPoint point(frame.center().x(), frame.top() + (w->geometry().top() - frame.top()) / 2);
        QProcess::execute(QStringLiteral("xdotool"),
            {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "--repeat", "2", "--delay",
                "100", "1"});
        if (WaitUntil(done, 5000))
            return true;
    }
    return false;
}

// Starts the program (by default the build's) and waits until a window of that title is on the screen;
// false when it ended first.
bool StartProgramUntilItsWindowShows(QProcess& program, const QString& sTitle = QStringLiteral("ZELTO Player"),
    const QString& sExecutable = QStringLiteral(ZELTO_EXECUTABLE))
{
    program.start(sExecutable, {});
    if (!program.waitForStarted())
        return false;
    QProcess search;
    WaitUntil([&] {
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + sTitle + "$"});
        search.waitForFinished();
        return search.exitCode() == 0 || program.state() != QProcess::Running;
    });
    return program.state() == QProcess::Running;
}

// Every message the program logs while it lives, beside where the log would put it.
class LogCapture {
public:
    LogCapture() : m_pPrevious(qInstallMessageHandler(&LogCapture::Take)) { s_yLines.clear(); }
    ~LogCapture() { qInstallMessageHandler(m_pPrevious); }
    bool Has(const QString& sPart) const { return !s_yLines.filter(sPart).isEmpty(); }
    QString All() const { return s_yLines.join(QLatin1Char('\n')); }

private:
    static void Take(QtMsgType, const QMessageLogContext&, const QString& sText) { s_yLines << sText; }
    static inline QStringList s_yLines;
    QtMessageHandler m_pPrevious;
};

// A folder where the settings file belongs: every write of the store fails, even root's.
struct UnwritableStore {
    UnwritableStore(const QString& sPath) : m_sPath(sPath)
    {
        QFile::remove(m_sPath);
        QDir().mkpath(m_sPath);
    }
    ~UnwritableStore() { QDir(m_sPath).removeRecursively(); }
    QString m_sPath;
};

QSize AtBaseScale(const QSize& size, double fScale)
{
    return {zelto::roundHalfEven(size.width() / fScale), zelto::roundHalfEven(size.height() / fScale)};
}

} // namespace

// Size and place ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, TenStartsKeepTheWindowsSizeAndPlace)
{
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsFramed(w); }));
    const double fScale = w->Scale;
    // The user makes the window smaller than it came.
    const QSize client(zelto::scaled(1000, fScale), zelto::scaled(600, fScale));
    w->resize(client);
    ASSERT_TRUE(WaitUntil([&] { return w->size() == client; })) << w->width() << "x" << w->height();
    const QSize userOuter = w->frameGeometry().size();
    CloseWindow();
    EXPECT_EQ(StoredSize(), AtBaseScale(userOuter, fScale));
    EXPECT_EQ(Stored("WindowState").toInt(), 0);
    // Stored at 96 dots per inch, so at Scale 2 an odd size comes back one pixel smaller, once.
    const QSize outer(zelto::scaled(StoredSize().width(), fScale), zelto::scaled(StoredSize().height(), fScale));

    QRect first;
    for (int nStart = 1; nStart <= 10; ++nStart) {
        w = StartWindow();
        ASSERT_TRUE(WaitUntil([&] { return w->frameGeometry().size() == outer && IsCentred(w); }))
            << "start " << nStart << ": " << w->frameGeometry().width() << "x" << w->frameGeometry().height();
        if (nStart == 1)
            first = w->frameGeometry();
        EXPECT_EQ(w->frameGeometry(), first) << "start " << nStart;
        CloseWindow();
        EXPECT_EQ(StoredSize(), AtBaseScale(outer, fScale)) << "start " << nStart;
    }
}

TEST_F(MainWindowTest, MaximisedWindowStartsMaximisedAndRestoresItsNormalSize)
{
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsFramed(w) && IsCentred(w); }));
    const double fScale = w->Scale;
    const QSize normal = w->frameGeometry().size();
    ASSERT_TRUE(DoubleClickTitleBar(w, [&] { return IsMaximisedByTheWindowManager(w); }));
    CloseWindow();
    EXPECT_EQ(Stored("WindowState").toInt(), 2);
    EXPECT_EQ(StoredSize(), AtBaseScale(normal, fScale));
    // Stored at 96 dots per inch, so at Scale 2 an odd size comes back one pixel smaller, once.
    const QSize restored(zelto::scaled(StoredSize().width(), fScale), zelto::scaled(StoredSize().height(), fScale));

    w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsMaximisedByTheWindowManager(w); }));
    EXPECT_TRUE(DoubleClickTitleBar(w, [&] { return !w->isMaximized() && w->frameGeometry().size() == restored; }))
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    CloseWindow();
    EXPECT_EQ(Stored("WindowState").toInt(), 0);
    EXPECT_EQ(StoredSize(), AtBaseScale(restored, fScale));
}

// The toolbar -----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ToolbarKeepsItsBaseWidthsAtTheDefaultSize)
{
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsFramed(w) && IsCentred(w); }));
    const double fScale = w->Scale;
    EXPECT_GE(w->frameGeometry().width(), zelto::scaled(1157, fScale));
    EXPECT_EQ(Component<QScrollBar>(w, "SBVolume")->width(), zelto::scaled(178, fScale));
    const std::pair<const char*, int> baseWidths[] = {
        {"SBPlay", 41},
        {"SBPause", 41},
        {"SBStop", 41},
        {"SBMute", 50},
        {"cxRecent", 50},
        {"SBWebCam", 50},
        {"SBRotate", 50},
        {"AspectRatio", 50},
        {"SBFullScreen", 50},
        {"SBAbout", 60},
        {"SBExit", 50},
        {"BOKM", 28},
    };
    for (const auto& [sName, nWidth] : baseWidths)
        EXPECT_EQ(Component<QWidget>(w, sName)->width(), zelto::scaled(nWidth, fScale)) << sName;
    for (const char* sName : {"CBHwdNew", "cxMAX_RECENT_FILES"}) {
        const QWidget* control = Component<QWidget>(w, sName);
        EXPECT_GE(control->width(), control->sizeHint().width()) << sName;
    }
    auto* label2 = qobject_cast<TElidedLabel*>(Component<QLabel>(w, "Label2"));
    auto* label3 = qobject_cast<TElidedLabel*>(Component<QLabel>(w, "Label3"));
    ASSERT_TRUE(label2 && label3);
    EXPECT_FALSE(label2->IsElided());
    EXPECT_FALSE(label3->IsElided());
    const QFrame* head = Component<QFrame>(w, "PHead");
    const QScrollBar* volume = Component<QScrollBar>(w, "SBVolume");
    EXPECT_LE(Component<QToolButton>(w, "SBExit")->geometry().right(), head->width() - 1)
        << "the exit button is cut off";

    // Narrower windows: the labels give way first, then the volume bar, never below 100 x Scale.
    const int nNatural = head->layout()->sizeHint().width();
    int nLabelSlack = 0;
    for (TElidedLabel* label : {label2, label3})
        nLabelSlack += label->width() - label->minimumSizeHint().width();
    struct NarrowCase {
        int nNarrower;
        int nVolume;
        bool bElided;
    };
    const int nVolume = zelto::scaled(178, fScale);
    const int nLeast = zelto::scaled(100, fScale);
    const NarrowCase cases[] = {
        {0, nVolume, false},
        {nLabelSlack / 2, nVolume, true},
        {nLabelSlack, nVolume, true},
        {nLabelSlack + 30, nVolume - 30, true},
        {nLabelSlack + (nVolume - nLeast) + 200, nLeast, true},
    };
    for (const NarrowCase& c : cases) {
        w->resize(nNatural - c.nNarrower, w->height());
        ASSERT_TRUE(WaitUntil([&] { return head->width() == nNatural - c.nNarrower; })) << c.nNarrower;
        EXPECT_TRUE(WaitUntil([&] { return volume->width() == c.nVolume; }, 5000))
            << "narrower by " << c.nNarrower << ": the volume bar is " << volume->width();
        EXPECT_EQ(label2->IsElided() || label3->IsElided(), c.bElided) << "narrower by " << c.nNarrower;
    }
}

// The first show's steps --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ShowingTheWindowAgainKeepsTabNamesNewAndTheNormalSize)
{
    TempDir clips("zelto-clips");
    const QString sClip = QString::fromStdString(MakeTestClip(clips.path()));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(sClip, QStringLiteral("first"));
    ASSERT_NE(ActiveTab(w), nullptr);
    const QString sFirstName = ActiveTab(w)->objectName();
    ASSERT_TRUE(WaitUntil([&] { return IsFramed(w) && IsCentred(w); }));
    const QSize normal = w->frameGeometry().size();

    // Full screen on and off twice (a double click on the picture, then Esc), the tab closed, then a
    // bare change of the window's flags: each hides and shows it.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseDClick(ActiveTab(w)->VideoPanel(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_FALSE(Component<QFrame>(w, "PHead")->isVisible()) << i;
        QTest::keyClick(Tabs(w), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(Component<QFrame>(w, "PHead")->isVisible()) << i;
    }
    Component<QAction>(w, "Close1")->trigger();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    w->PlayFile(sClip, QStringLiteral("second"));
    ASSERT_NE(ActiveTab(w), nullptr);
    EXPECT_NE(ActiveTab(w)->objectName(), sFirstName) << "a tab name was used again";
    QStringList names{sFirstName, ActiveTab(w)->objectName()};

    // The toolbar's full screen, twice on and off while the tab plays.
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer && w->cPlayer->GetState() == mpsPlay; }));
    for (int i = 0; i < 4; ++i) {
        Component<QToolButton>(w, "SBFullScreen")->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(WaitUntil([&] { return w->isMaximized() == (i % 2 == 0); })) << i;
    }
    w->PlayFile(QStringLiteral("file://") + sClip, QStringLiteral("third"));
    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_FALSE(names.contains(ActiveTab(w)->objectName())) << "a tab name was used again";
    // Full screen is no size of the user's: the normal one is stored.
    EXPECT_TRUE(WaitUntil([&] { return w->frameGeometry().size() == normal; }))
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    const double fScale = w->Scale;
    CloseWindow();
    EXPECT_EQ(StoredSize(), AtBaseScale(normal, fScale));
}

// Termination signals ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, TerminationSignalsCloseTheProgramInOrder)
{
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
        store.clear();
        store.setValue("Width", 1000);
        store.setValue("Height", 600);
        store.sync();

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(StartProgramUntilItsWindowShows(program));
        ::kill(static_cast<pid_t>(program.processId()), nSignal);
        ASSERT_TRUE(program.waitForFinished(30000)) << "signal " << nSignal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << nSignal;
        EXPECT_EQ(program.exitCode(), 0) << "signal " << nSignal;
        // The close wrote the window's values: the state, and the size it was given.
        EXPECT_EQ(Stored("WindowState").toString(), QStringLiteral("0")) << "signal " << nSignal;
        EXPECT_EQ(StoredSize(), QSize(1000, 600)) << "signal " << nSignal;
    }
}

// A logout while the start-up waits in a message box (here: the walls file is garbled) ends the program
// as at any other time, not by the signal's default action: the box goes, the window closes in order.
TEST_F(MainWindowTest, TerminationSignalDuringAStartUpMessageEndsTheProgramInOrder)
{
    // A copy of the program in a folder of its own: that folder, writable, is its data folder.
    TempDir folder("zelto-startup-signal");
    const QString sProgram = QString::fromStdString(folder.file("zelto"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELTO_EXECUTABLE), sProgram));
    QFile cWalls(QString::fromStdString(folder.file("walls.json")));
    ASSERT_TRUE(cWalls.open(QIODevice::WriteOnly));
    cWalls.write("{\"open\": [");
    cWalls.close();
    QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    store.clear();
    store.sync();

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(StartProgramUntilItsWindowShows(program, QStringLiteral("Стена"), sProgram));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(Stored("WindowState").toString(), QStringLiteral("0")) << "the close ran";
    EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList({QStringLiteral("walls.json.broken-*")}).size(), 1);
}

TEST_F(MainWindowTest, TerminationSignalFinishesTheRecording)
{
    TempDir folder("zelto-record");
    const QString sClip = QString::fromStdString(MakeTestClip(folder.path(), 30.0));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    zelto::CloseOnTerminationSignals(w);
    w->PlayFile(sClip, QStringLiteral("clip"));
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer && w->cPlayer->GetState() == mpsPlay; }));
    const QString sRecording = QString::fromStdString(folder.file("recording.mp4"));
    ASSERT_EQ(w->cPlayer->SetPropertyString(mpvname::kStreamRecord, sRecording.toStdString()), 0);
    // Two seconds of picture go to the recording; the file shows little of it until it is closed.
    const double fStart = w->cPlayer->CurrentSeconds();
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->CurrentSeconds() > fStart + 2.0; }));
    ASSERT_TRUE(QFileInfo::exists(sRecording));

    std::raise(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    EXPECT_EQ(Tabs(w)->count(), 0);
    // An mp4 is readable only once its writer has been closed: the index goes at the end.
    QProcess probe;
    probe.start(
        QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", sRecording});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_GE(probe.readAllStandardOutput().trimmed().toDouble(), 1.0);
}

// Logout with nothing writable: the close asks nobody, ends, and the log says what was lost.
TEST_F(MainWindowTest, TerminationSignalCloseAsksNothingAndLogsWhatItCouldNotSave)
{
    Tfrmzeltoplayer* w = StartWindow();
    zelto::CloseOnTerminationSignals(w);
    zelto::TCameraQuery* query = Catalogue(w);
    ASSERT_TRUE(query->append());
    query->setField(zelto::TCameraField::Name, QStringLiteral("Без размер"));
    ASSERT_TRUE(query->isPending());
    UnwritableStore store(QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).fileName());
    LogCapture log;
    ModalResponder responder(ModalResponder::Accept);

    std::raise(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.count(), 0) << responder.texts().join('|').toStdString();
    EXPECT_TRUE(log.Has(QStringLiteral("WindowState"))) << log.All().toStdString();
    EXPECT_TRUE(log.Has(QStringLiteral("„Без размер“"))) << log.All().toStdString();
    EXPECT_FALSE(query->isActive());
}

// The editor open on a new camera without a name, which cannot be saved: the signal closes it without
// its questions, and what was not saved goes to the log.
TEST_F(MainWindowTest, TerminationSignalClosesTheCatalogueEditorWithoutAsking)
{
    Tfrmzeltoplayer* w = StartWindow();
    zelto::CloseOnTerminationSignals(w);
    LogCapture log;
    QStringList yBoxes;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            yBoxes << box->text();
            // Giving the row up lets a close that asked end all the same, so the test fails, not hangs.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->reject();
        }
    });

    // "+" runs the editor's own event loop; the signal arrives inside it.
    QTimer::singleShot(0, w, [w] { Component<QToolButton>(w, "SBAdd")->click(); });
    QTimer::singleShot(1000, w, [] { std::raise(SIGTERM); });
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(yBoxes.isEmpty()) << yBoxes.join('|').toStdString();
    EXPECT_TRUE(log.Has(QStringLiteral("Промените по камерата"))) << log.All().toStdString();
}

TEST_F(MainWindowTest, TerminationSignalEndsTheProgramWhoseSettingsCannotBeWritten)
{
    TempDir config("zelto-config");
    // A plain file where the settings folder belongs.
    QFile blocker(QString::fromStdString(config.file("Tavo Software")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path()));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    ASSERT_TRUE(StartProgramUntilItsWindowShows(program));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool bEnded = program.waitForFinished(30000);
    const QString sOutput = QString::fromUtf8(program.readAll());
    if (!bEnded) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(bEnded) << "still waiting for an answer: " << sOutput.toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(sOutput.contains(QStringLiteral("„WindowState“"))) << sOutput.toStdString();
}
