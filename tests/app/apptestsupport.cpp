/*
 * Lets tests drive the real main window as a user would. MainWindowTest gives each test a fresh
 * data folder and cleared settings before it opens a window, and StreamTest adds an RTSP server
 * shared by the suite. Because a modal window blocks the code that opened it, a ModalResponder has
 * to exist beforehand; its timer keeps firing inside the modal event loop and passes the window to
 * a handler. The free functions look up tabs and their data in the running window.
 */
#include "tests/app/apptestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "catalogue/cameramodel.h"
#include "live/connectionstate.h"
#include "live/tabdata.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "tests/support/component.h"
#include "widgets/tabsheet.h"
#include "windows/frmuserpass.h"

bool WaitUntil(const std::function<bool()>& pred, int nTimeoutMs)
{
    return QTest::qWaitFor(pred, nTimeoutMs);
}

QTabWidget* Tabs(const QObject* window)
{
    return zelto::test::Component<QTabWidget>(window, QStringLiteral("cxPageVideo"));
}

TTabSheet* TabAt(const QObject* window, int nIndex)
{
    // An index out of range gives a null widget, which the cast passes on as null.
    return qobject_cast<TTabSheet*>(Tabs(window)->widget(nIndex));
}

TTabSheet* ActiveTab(const QObject* window)
{
    return qobject_cast<TTabSheet*>(Tabs(window)->currentWidget());
}

TTabData* ActiveTabData(const QObject* window)
{
    TTabSheet* sheet = ActiveTab(window);
    return sheet ? sheet->Data.get() : nullptr;
}

zelto::TCameraQuery* Catalogue(const Tfrmzeltoplayer* window)
{
    return window->CameraModel() ? &window->CameraModel()->query() : nullptr;
}

ModalResponder::ModalResponder(Handler handler) : m_fnHandler(std::move(handler))
{
    m_cTimer.setInterval(30);
    QObject::connect(&m_cTimer, &QTimer::timeout, [this] { Poll(); });
    m_cTimer.start();
}

ModalResponder::~ModalResponder()
{
    m_cTimer.stop();
}

void ModalResponder::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A modal window that is not visible yet is left for a later tick, unrecorded.
    if (!modal || !modal->isVisible())
        return;
    // A QPointer turns null when its widget is destroyed, so a new window at a reused address is
    // not taken for an old one.
    for (const QPointer<QWidget>& seen : m_ySeen)
        if (seen == modal)
            return;
    // Recorded before the answer is queued, or the next tick could queue a second one for the same
    // window. count() can therefore include a window still waiting for its answer.
    m_ySeen.append(modal);
    m_yClasses.append(QString::fromLatin1(modal->metaObject()->className()));
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        m_yTexts.append(box->text());
    else
        m_yTexts.append(modal->windowTitle());
    // Answered outside the timer's own call, so a handler may open further event loops; tied to the
    // timer so that an answer still queued when the responder goes is dropped with it.
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(0, &m_cTimer, [this, guard] {
        if (guard)
            m_fnHandler(guard);
    });
}

void ModalResponder::Accept(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->accept();
    else
        modal->close();
}

ModalResponder::Handler ModalResponder::AnswerLogin(const QString& sUser, const QString& sPassword, bool bOk)
{
    // Captures copies of the texts, since the handler runs long after this call has returned.
    return [=](QWidget* modal) {
        auto* prompt = qobject_cast<TFrmUserPass*>(modal);
        if (!prompt) {
            Accept(modal);
            return;
        }
        zelto::test::Component<QLineEdit>(prompt, "EdSSHUser")->setText(sUser);
        zelto::test::Component<QLineEdit>(prompt, "EdSSHPass")->setText(sPassword);
        QTest::mouseClick(zelto::test::Component<QPushButton>(prompt, bOk ? "BOK" : "BCancel"), Qt::LeftButton);
    };
}

ModalResponder::Handler ModalResponder::SaveAs(const QString& sFile, const char* sFilter)
{
    // Only the pointer sFilter is captured, so its text must outlive the handler, as a string
    // literal does.
    return [sFile, sFilter](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectNameFilter(QString::fromLatin1(sFilter));
            // Typed into the name box, as the user does.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(sFile);
            // The call is virtual, so QFileDialog's own accept() still runs. A question about
            // replacing the file comes up as another modal window and reaches the branch below
            // through a later tick.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog makes its own accept() protected
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            yes ? yes->click() : box->accept();
        }
    };
}

void MainWindowTest::SetUp()
{
    m_cData = std::make_unique<TempDir>("zelto-app");
    zelto::DataPaths::setFolderOverride(QString::fromStdString(m_cData->path()));
    QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).clear();
}

void MainWindowTest::TearDown()
{
    // The window goes first, while its data folder and the override still exist; the folder is
    // removed last.
    CloseWindow();
    zelto::DataPaths::setFolderOverride(QString());
    m_cData.reset();
}

Tfrmzeltoplayer* MainWindowTest::StartWindow(const QStringList& yFirstAddresses)
{
    // The fixture owns the window. A second call builds the new window before the previous one is
    // destroyed.
    m_cWindow = std::make_unique<Tfrmzeltoplayer>(yFirstAddresses);
    m_cWindow->show();
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a window
    // that is not exposed fails the test but is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_cWindow.get()));
    return m_cWindow.get();
}

void MainWindowTest::CloseWindow()
{
    // Makes a second call harmless, so a test may close the window itself before TearDown() does.
    if (!m_cWindow)
        return;
    m_cWindow->close();
    m_cWindow.reset();
    QCoreApplication::processEvents();
}

QString MainWindowTest::DataFile(const QString& sName) const
{
    return zelto::DataPaths::file(sName);
}

RtspTestServer* StreamTest::s_cServer = nullptr;

void StreamTest::SetUpTestSuite()
{
    // Googletest calls this once per suite, so the tests of a suite share one server.
    s_cServer = new RtspTestServer();
}

void StreamTest::TearDownTestSuite()
{
    delete s_cServer;
    s_cServer = nullptr;
}

void StreamTest::SetUp()
{
    // A failure here returns before the base set-up; googletest then skips the test body but still
    // runs TearDown(), which copes with a missing window and folder.
    ASSERT_TRUE(s_cServer && s_cServer->ok()) << "the RTSP peer did not start";
    MainWindowTest::SetUp();
}

QString StreamTest::Url(const char* sMount)
{
    return QString::fromStdString(s_cServer->url(sMount));
}

QString StreamTest::UrlWithCredentials(const char* sMount, const char* sUser, const char* sPassword)
{
    return QString::fromStdString(s_cServer->urlWithCredentials(sMount, sUser, sPassword));
}

bool StreamTest::WaitPlaying(int nTimeoutMs)
{
    // The player is read afresh at each check, so one that is created or replaced during the wait
    // is noticed. StartWindow() must have been called.
    return WaitUntil([this] { return m_cWindow->cPlayer && m_cWindow->cPlayer->GetState() == mpsPlay; }, nTimeoutMs);
}

TTabData* StreamTest::DataAt(int nIndex) const
{
    TTabSheet* sheet = TabAt(m_cWindow.get(), nIndex);
    return sheet ? sheet->Data.get() : nullptr;
}

TConnectionState* OpenKeepingTexts(Tfrmzeltoplayer* w, const QString& sUrl, QStringList& yTexts)
{
    w->PlayFile(sUrl, QStringLiteral("Камера"));
    TConnectionState* connection = ActiveTab(w)->Data->Connection.get();
    // Connected after PlayFile(), so texts reported during that call are not in the list. The slot
    // keeps a reference to yTexts, which must live as long as the connection object can still
    // report.
    QObject::connect(connection, &TConnectionState::textChanged, [&yTexts](const QString& sText) { yTexts << sText; });
    return connection;
}
