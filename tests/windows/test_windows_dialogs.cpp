// The About box and the credentials prompt, driven as a user would.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/component.h"
#include "tests/windows/qtprinting.h"

#include "windows/frmaboutmain.h"
#include "windows/frmuserpass.h"

using zelto::test::Component;

namespace {

// Runs script inside the dialog's modal loop; a script that forgets to close it cannot hang the test.
int runModal(QDialog& dialog, std::function<void()> script)
{
    // A zero timer fires only once exec() runs its event loop, so the script acts on a dialog that
    // is already modal. With the dialog as context, a pending timer is dropped when the dialog is
    // destroyed.
    QTimer::singleShot(0, &dialog, std::move(script));
    // After 15 seconds the dialog is ended with -1, which matches neither the 1 nor the 2 that the
    // prompt's tests expect.
    QTimer::singleShot(15000, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}

void clickButton(QDialog& dialog, const char* sName)
{
    QTest::mouseClick(Component<QPushButton>(&dialog, QLatin1String(sName)), Qt::LeftButton);
}

void clickLabel(QLabel* label)
{
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
}

} // namespace

// Stands in for the desktop's mail program and browser: records what would have been opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In the order opened. The fixture is built anew for each test, so the list starts empty.
    QList<QUrl> yOpened;
public slots:
    // QDesktopServices calls this slot by its name, "open", through the meta-object. That is why
    // the class needs Q_OBJECT and the .moc include at the end.
    void open(const QUrl& url) { yOpened << url; }
};

// Routes mail and web links to the catcher for the length of one test, so that a click on a link
// can be checked without starting another program.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sScheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(sScheme), &catcher, "open");
    }
    void TearDown() override
    {
        // The handlers are registered for the whole process and point at catcher, which is
        // destroyed with the fixture, so they must be taken back here.
        for (const char* sScheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(sScheme));
        // Override cursors form a stack. A test that stops halfway may leave entries on it, so it
        // is emptied completely before the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    UrlCatcher catcher;
    QWidget owner;
};

TEST_F(AboutBox, ShowsTitleVersionAndAuthorInTheChosenLanguage)
{
    struct Case {
        int nLang;
        QString sCaption, sVersion, sAuthorStart;
    };
    // 0 expects English and 1 Bulgarian. 7 stands for a value that is neither, for which the
    // caption, version and author must all be empty.
    const Case yCases[] = {
        {0, "About", "Version 3.0.0.0", "Author "},
        {1, "Относно", "Версия 3.0.0.0", "Автор "},
        {7, "", "", ""},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.nLang);
        TFrmAboutMain dialog(&owner);
        // The language is chosen before show(), and the texts are read only after it.
        dialog.LANG = c.nLang;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.sCaption);
        EXPECT_EQ(Component<QLabel>(&dialog, "LVersion")->text(), c.sVersion);
        // Only the start is compared: "Author " takes the first 7 characters. For language 7 the
        // start is empty and left(0) matches anything, so the isEmpty check on the next line does
        // the real work there.
        EXPECT_EQ(Component<QLabel>(&dialog, "LAuthor")->text().left(c.sAuthorStart.size()), c.sAuthorStart);
        EXPECT_EQ(Component<QLabel>(&dialog, "LAuthor")->text().isEmpty(), c.sAuthorStart.isEmpty());
        EXPECT_EQ(Component<QLabel>(&dialog, "LTitle")->text(), "ZELTO Player");
        EXPECT_TRUE(Component<QLabel>(&dialog, "LEmail")->text().startsWith("E-mail: "));
    }
}

TEST_F(AboutBox, OpensInEnglishWithoutCloseBoxAtItsBaseSize)
{
    TFrmAboutMain dialog(&owner);
    EXPECT_EQ(dialog.LANG, 0);
    EXPECT_EQ(dialog.size(), QSize(512, 223));
    EXPECT_EQ(Component<QPushButton>(&dialog, "BOK")->geometry(), QRect(190, 150, 131, 35));
    EXPECT_EQ(Component<QPushButton>(&dialog, "BOK")->text(), "OK");
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    for (const char* sName :
        {"LTitle", "Label1", "LVersion", "Label2", "LAuthor", "Label3", "LEmail", "Label5", "LURL"})
        EXPECT_NE(dialog.findChild<QLabel*>(sName), nullptr) << sName;
}

TEST_F(AboutBox, MailLinkOpensANewMessageToTheShownAddressWithTheSubject)
{
    TFrmAboutMain dialog(&owner);
    dialog.show();
    clickLabel(Component<QLabel>(&dialog, "LEmail"));

    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(catcher.yOpened.size(), 1);
    const QUrl url = catcher.yOpened.first();
    EXPECT_EQ(url.scheme(), "mailto");
    // The path of a mailto URL is the address, so the link is checked against the label the user
    // sees instead of a second copy of the address.
    EXPECT_EQ("E-mail: " + url.path(), Component<QLabel>(&dialog, "LEmail")->text());
    EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded), "Question about Morra");
}

TEST_F(AboutBox, WebLinkOpensTheShownAddressAndTheBoxStaysOpen)
{
    TFrmAboutMain dialog(&owner);
    dialog.show();
    clickLabel(Component<QLabel>(&dialog, "LURL"));

    ASSERT_EQ(catcher.yOpened.size(), 1);
    EXPECT_EQ(catcher.yOpened.first().toString(), Component<QLabel>(&dialog, "LURL")->text());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AboutBox, LinksShowTheHandCursorOnlyWhileThePointerIsOverThem)
{
    TFrmAboutMain dialog(&owner);
    dialog.show();
    for (QLabel* link : {Component<QLabel>(&dialog, "LEmail"), Component<QLabel>(&dialog, "LURL")}) {
        SCOPED_TRACE(link->objectName().toStdString());
        // The events are made by hand and sent straight to the label, so the result does not
        // depend on where the real pointer is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(link, &enter);
        // Must stop the test on failure, since the next line dereferences the cursor.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QApplication::sendEvent(link, &enter); // a second enter must not need a second leave
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// No Leave event is sent here, so closing the box has to remove the override cursor by itself.
TEST_F(AboutBox, ClosingWhileOverALinkGivesTheCursorBack)
{
    TFrmAboutMain dialog(&owner);
    dialog.show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Component<QLabel>(&dialog, "LURL"), &enter);
    Component<QPushButton>(&dialog, "BOK")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AboutBox, ExecuteShowsOneModalBoxAndDestroysItWhenOkIsClicked)
{
    // A QPointer turns null when its object is destroyed, which is how the test learns that the
    // box is gone after execute() returns.
    QPointer<TFrmAboutMain> shown;
    bool bModal = false;
    // execute() blocks until the box closes, so this is queued first and runs inside its modal
    // loop. What needs the living box is stored in bModal, because the box cannot be asked
    // afterwards.
    QTimer::singleShot(0, &owner, [&] {
        shown = qobject_cast<TFrmAboutMain*>(QApplication::activeModalWidget());
        if (shown) {
            bModal = shown->isModal() && shown->parentWidget() == &owner;
            Component<QPushButton>(shown, "BOK")->click();
        }
    });
    TFrmAboutMain::execute(&owner);

    EXPECT_TRUE(bModal);
    EXPECT_TRUE(shown.isNull()) << "the box outlived its showing";
    EXPECT_TRUE(owner.findChildren<TFrmAboutMain*>().isEmpty());
}

class CredentialsPrompt : public ::testing::Test {
protected:
    QWidget owner;
};

TEST_F(CredentialsPrompt, ReturnsOkWithTheTypedValuesAndMasksThePasswordUntilRevealed)
{
    TFrmUserPass dialog(&owner);
    auto* pass = Component<QLineEdit>(&dialog, "EdSSHPass");
    auto* reveal = Component<QAction>(&dialog, "ARevealPass");
    // Filled while the prompt is open and compared after it has closed.
    QString sMaskedWhileTyped, sRevealed, sMaskedAgain;
    const int nResult = runModal(dialog, [&] {
        QTest::keyClicks(Component<QLineEdit>(&dialog, "EdSSHUser"), "viewer");
        QTest::keyClicks(pass, "s3cret");
        // displayText() is what the field shows, while text() would return the password even when
        // masked. The six characters of "s3cret" give six asterisks.
        sMaskedWhileTyped = pass->displayText();
        reveal->trigger();
        sRevealed = pass->displayText();
        reveal->trigger();
        sMaskedAgain = pass->displayText();
        clickButton(dialog, "BOK");
    });

    EXPECT_EQ(nResult, TFrmUserPass::mrOk);
    // Pins the number behind mrOk as well, so changing the constant's value fails the test.
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(dialog.UserName(), "viewer");
    EXPECT_EQ(dialog.Password(), "s3cret");
    EXPECT_EQ(sMaskedWhileTyped, "******");
    EXPECT_EQ(sRevealed, "s3cret");
    EXPECT_EQ(sMaskedAgain, "******");
}

TEST_F(CredentialsPrompt, OpensEmptyWithTheFocusInTheUserField)
{
    TFrmUserPass dialog(&owner);
    bool bEmpty = false;
    QWidget* focused = nullptr;
    runModal(dialog, [&] {
        bEmpty = dialog.UserName().isEmpty() && dialog.Password().isEmpty();
        // The dialog's own focusWidget() is used, not the application's, so the check does not
        // need the window to be active.
        focused = dialog.focusWidget();
        Component<QPushButton>(&dialog, "BCancel")->click();
    });
    EXPECT_TRUE(bEmpty);
    EXPECT_EQ(focused, Component<QLineEdit>(&dialog, "EdSSHUser"));
    EXPECT_EQ(dialog.size(), QSize(368, 140));
    EXPECT_EQ(Component<QLabel>(&dialog, "LSSHUser")->text(), "User:");
    EXPECT_EQ(Component<QLabel>(&dialog, "LSSHPass")->text(), "Password:");
    EXPECT_EQ(Component<QPushButton>(&dialog, "BOK")->text(), "OK");
    EXPECT_EQ(Component<QPushButton>(&dialog, "BCancel")->text(), "Cancel");
    EXPECT_EQ(dialog.windowTitle(), "FrmUserPass");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(CredentialsPrompt, FocusGoesToTheFirstFieldThatIsBlank)
{
    struct Case {
        const char* sUser;
        const char* sPass;
        const char* sFocused; // nullptr: left where the window puts it
    };
    // Spaces alone count as blank: two spaces in the user field draw the focus there although the
    // text is not empty.
    const Case yCases[] = {
        {"  ", "x", "EdSSHUser"},
        {"viewer", " ", "EdSSHPass"},
        {"viewer", "s3cret", nullptr},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sUser);
        TFrmUserPass dialog(&owner);
        Component<QLineEdit>(&dialog, "EdSSHUser")->setText(c.sUser);
        Component<QLineEdit>(&dialog, "EdSSHPass")->setText(c.sPass);
        // The focus is parked on OK before the window is shown. In the third case, with both
        // fields filled, it must still be there, which proves that showing the window did not move
        // it.
        Component<QPushButton>(&dialog, "BOK")->setFocus();
        dialog.show();
        // With no focused widget the name stays empty and matches none of the expected names, so
        // the check fails without dereferencing null.
        const QString sFocused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        EXPECT_EQ(sFocused, c.sFocused ? QString(c.sFocused) : QStringLiteral("BOK"));
    }
}

// After a refusal the prompt reads the refused address: a login in it was refused and is named, its
// password left out; an address without one only asks.
TEST_F(CredentialsPrompt, ARefusedAddressWithALoginIsSaidAndItsUserNameKept)
{
    struct Case {
        const char* sUrl;
        bool bRefused;
        const char* sUser;
    };
    const Case yCases[] = {
        {"rtsp://127.0.0.1/secure", false, ""},
        {"rtsp://viewer:wrong@127.0.0.1/secure", true, "viewer"},
        {"rtsp://viewer@127.0.0.1/secure", true, "viewer"},
        {"rtsp://%D0%BD%D0%B0%3A%40%2F:x@127.0.0.1:8554/secure", true, "на:@/"},
        {"rtsp://127.0.0.1/a@b", false, ""},
        {"/home/user/clip.mp4", false, ""},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sUrl);
        TFrmUserPass dialog(&owner);
        Component<QLineEdit>(&dialog, "EdSSHPass")->setText(QStringLiteral("typed before"));
        dialog.ShowRefusalOf(QString::fromUtf8(c.sUrl));
        dialog.show();
        EXPECT_EQ(Component<QLabel>(&dialog, "LRefused")->isVisible(), c.bRefused);
        EXPECT_EQ(Component<QLabel>(&dialog, "LRefused")->text(), QStringLiteral("Отказан достъп"));
        EXPECT_EQ(dialog.UserName().toStdString(), c.sUser);
        EXPECT_EQ(dialog.Password().isEmpty(), c.bRefused);
        const QString sFocused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        EXPECT_EQ(sFocused, c.bRefused ? QStringLiteral("EdSSHPass") : QStringLiteral("EdSSHUser"));
    }
}

TEST_F(CredentialsPrompt, EveryWayOutGivesOkOrCancel)
{
    struct Case {
        const char* sWay;
        std::function<void(TFrmUserPass&)> leave;
        int nResult;
    };
    // Closing the window must give the same 2 as the Cancel button, and OK gives 1 even when both
    // fields are empty.
    const Case yCases[] = {
        {"OK with empty fields", [](TFrmUserPass& d) { clickButton(d, "BOK"); }, 1},
        {"Cancel", [](TFrmUserPass& d) { clickButton(d, "BCancel"); }, 2},
        {"window closed", [](TFrmUserPass& d) { d.close(); }, 2},
        {"Tab to OK, Space",
            [](TFrmUserPass& d) {
                auto* ok = Component<QPushButton>(&d, "BOK");
                // Space presses the button that receives it, so this covers leaving by keyboard
                // without Enter.
                ok->setFocus();
                QTest::keyClick(ok, Qt::Key_Space);
            },
            1},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sWay);
        TFrmUserPass dialog(&owner);
        EXPECT_EQ(runModal(dialog, [&] { c.leave(dialog); }), c.nResult);
    }
}

TEST_F(CredentialsPrompt, EnterAndEscapeDoNotCloseIt)
{
    struct Case {
        const char* sWhere;
        Qt::Key key;
    };
    // Enter is tried both in the fields and on the buttons, since a plain QDialog would press a
    // button on Enter and reject on Escape.
    const Case yCases[] = {
        {"EdSSHUser", Qt::Key_Return},
        {"EdSSHPass", Qt::Key_Enter},
        {"BOK", Qt::Key_Return},
        {"BCancel", Qt::Key_Return},
        {"EdSSHUser", Qt::Key_Escape},
        {"BCancel", Qt::Key_Escape},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(std::string(c.sWhere) + " key " + std::to_string(int(c.key)));
        TFrmUserPass dialog(&owner);
        bool bStillOpen = false;
        const int nResult = runModal(dialog, [&] {
            QWidget* target = dialog.findChild<QWidget*>(c.sWhere);
            target->setFocus();
            QTest::keyClick(target, c.key);
            // Read straight after the key and before Cancel is clicked. A prompt closed by Escape
            // could also return mrCancel, so the result alone would not show that the key was
            // ignored.
            bStillOpen = dialog.isVisible();
            Component<QPushButton>(&dialog, "BCancel")->click();
        });
        EXPECT_TRUE(bStillOpen);
        EXPECT_EQ(nResult, TFrmUserPass::mrCancel);
    }
}

#include "test_windows_dialogs.moc"
