#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/rtsptestserver.h"
#include "tests/support/tempdir.h"

class QObject;
class QTabWidget;
class QWidget;
class TMPVBasePlayer;
class Tfrmzeltoplayer;
class TTabData;
class TTabSheet;
namespace zelto {
class TCameraQuery;
}

// Runs until pred() holds or nTimeoutMs passes, processing events meanwhile.
bool WaitUntil(const std::function<bool()>& pred, int nTimeoutMs = 20000);

// The main window's tabs and catalogue as the rest of the program sees them: the tab control found by
// its object name, the catalogue query behind the model the camera list shows.
QTabWidget* Tabs(const QObject* window);
TTabSheet* TabAt(const QObject* window, int nIndex);
TTabSheet* ActiveTab(const QObject* window);
// The active tab's data, none without tabs.
TTabData* ActiveTabData(const QObject* window);
// None while the catalogue is not open.
zelto::TCameraQuery* Catalogue(const Tfrmzeltoplayer* window);

// Answers modal windows (message boxes, prompts) as they come up: each new modal widget is handed
// once to the handler, and its class and text are recorded.
class ModalResponder {
public:
    using Handler = std::function<void(QWidget*)>;
    explicit ModalResponder(Handler handler);
    ~ModalResponder();

    int count() const { return m_yClasses.size(); }
    QStringList classes() const { return m_yClasses; }
    QStringList texts() const { return m_yTexts; }

    // Common answers.
    static void Accept(QWidget* modal);
    // The save dialog answered with a file and a filter entry, a question about replacing it with Yes.
    static Handler SaveAs(const QString& sFile, const char* sFilter);
    // The login prompt answered with sUser and sPassword, then OK (or Cancel); other modal windows accepted.
    static Handler AnswerLogin(const QString& sUser, const QString& sPassword, bool bOk = true);

private:
    void Poll();
    Handler m_fnHandler;
    QTimer m_cTimer;
    QList<QPointer<QWidget>> m_ySeen;
    QStringList m_yClasses;
    QStringList m_yTexts;
};

class Tfrmzeltoplayer;
class TConnectionState;
// Opens sUrl in a new tab of w; every state text its camera reports from then on is added to yTexts.
TConnectionState* OpenKeepingTexts(Tfrmzeltoplayer* w, const QString& sUrl, QStringList& yTexts);

// A main window on a fresh data folder and a cleared settings store.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window (running its start-up) and shows it.
    // With addresses, the window starts as the program started with them on its command line does.
    Tfrmzeltoplayer* StartWindow(const QStringList& yFirstAddresses = {});
    // Closes and destroys the window, as the program does when it ends.
    void CloseWindow();
    QString DataFile(const QString& sName) const;

    std::unique_ptr<TempDir> m_cData;
    std::unique_ptr<Tfrmzeltoplayer> m_cWindow;
};

// The same with the RTSP peer, one per test program.
class StreamTest : public MainWindowTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static QString Url(const char* sMount);
    static QString UrlWithCredentials(const char* sMount, const char* sUser, const char* sPassword);
    // Waits until the window's current player plays.
    bool WaitPlaying(int nTimeoutMs = 20000);
    // The data of the tab at nIndex.
    TTabData* DataAt(int nIndex) const;

    static RtspTestServer* s_cServer;
};
