// The main window without streams: layout, start-up, settings, single instance, About.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

#include <sqlite3.h>
#include <stdexcept>

#include "app/singleinstancelock.h"
#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "mainwindow/loginfailure.h"
#include "player/mpvbaseplayer.h"
#include "settings/secretkeystore.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/testclip.h"
#include "tests/support/testmain.h"
#include "widgets/ratiolabel.h"
#include "windows/frmaboutmain.h"

using zelto::test::Component;

using zelto::test::Component;

namespace {

// Opens the store afresh on each call, so a test sees what has been saved and not the window's own
// fields. A key that is absent reads as an empty string.
QString StoredText(const char* sName)
{
    return QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).value(QLatin1String(sName)).toString();
}

// Returns the first checked action or null when none is checked, so a caller has to test the
// result before reading its text.
QAction* CheckedItem(QMenu* menu)
{
    for (QAction* item : menu->actions())
        if (item->isChecked())
            return item;
    return nullptr;
}

// Started with "--hold-instance-lock" (by the crash-release test below), this executable only takes
// the instance lock in the folders it was given, says "HELD", and crashes once its standard input
// closes.
int HoldInstanceLockThenCrash()
{
    // The lock lives on this stack frame and std::abort() runs no destructors. Whatever frees it
    // after the crash is therefore the end of the process and not the class's own clean-up.
    zelto::SingleInstanceLock lock;
    // Ending with 3 prints nothing, so the parent reads an empty line where it wants "HELD" and
    // its test stops there.
    if (lock.acquire() != zelto::SingleInstanceLock::Outcome::Acquired)
        return 3;
    std::printf("HELD\n");
    // Standard output is a pipe here and so fully buffered. Without the flush the word would stay
    // in the buffer while the loop below blocks, and the parent would wait in vain.
    std::fflush(stdout);
    char c;
    // Bytes that arrive are thrown away. The loop ends when read() gives 0, which happens once the
    // parent closes its write channel, or a negative value on an error.
    while (::read(0, &c, 1) > 0) { }
    std::abort();
}

// Only the side effect of the initialiser counts: it registers the helper mode during static
// initialisation, before main() runs. The constant itself is never read, hence the attribute.
[[maybe_unused]] const bool kHoldModeKnown =
    zelto::test::SetHelperMode([](int argc, char** argv) -> std::optional<int> {
        if (argc > 1 && std::strcmp(argv[1], "--hold-instance-lock") == 0)
            return HoldInstanceLockThenCrash();
        // An empty optional tells that the arguments did not ask for the helper mode, as opposed
        // to an exit code.
        return std::nullopt;
    });

} // namespace

// Layout -------------------------------------------------------------------------------------------

struct HintCase {
    // The object name the widget is looked up by, and its tool tip as UTF-8 text.
    const char* sName;
    const char* sHint;
};

// Components are found by object name, so renaming an object in the window breaks this test even
// if nothing changes on screen. The captions and hints are compared as exact text, including
// trailing blanks.
TEST_F(MainWindowTest, ComponentsCarryTheirNamesAndHints)
{
    Tfrmzeltoplayer* w = StartWindow();
    const HintCase cases[] = {
        {"SBPlay", "Възпроизвеждане"},
        {"SBPause", "Пауза"},
        {"SBStop", "Стоп"},
        {"SBMute", "Изключване/включване на звука"},
        {"SBVolume", "Контрол на силата на звука"},
        {"Label2", "Максимални последни възпроизвеждания"},
        {"Label3", "Хардуерно декодиране"},
        {"cxMAX_RECENT_FILES", "Макс последни възпроизвеждания"},
        {"BOKM", "Потвърждение на максимални последни възпроизвеждания"},
        {"SBExit", "Изход"},
        {"SBAbout", "Помощ / За програмата"},
        {"SBFullScreen", "На цял екран"},
        {"AspectRatio", "Съотношение на картината"},
        {"SBZoom", "Мащабиране"},
        {"SBRotate", "Завъртане"},
        {"SBWebCam", "Web камера"},
        {"cxRecent", "Последни възпроизвеждания"},
        {"SBAdd", "Добавяне"},
        {"SBScreenShot", "Снимка на екрана"},
        {"SBRecord", "Запис"},
        {"SBStopRecording", "Стоп на записа"},
        {"CbSingleTab", "Възпроизвеждане на видеото на единичен таб"},
    };
    for (const HintCase& c : cases) {
        // Looking up a plain QWidget lets one table cover buttons, labels, combo boxes and the
        // scroll bar. The assertion below stops the test before a null pointer is used.
        auto* widget = w->findChild<QWidget*>(QLatin1String(c.sName));
        ASSERT_NE(widget, nullptr) << c.sName;
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.sHint)) << c.sName;
    }
    // For these only the presence is checked. Menus follow in a loop of their own because they are
    // looked up as QMenu.
    for (const char* sName : {"PHead", "PFoter", "PanelCameras", "Splitter1", "cxPageVideo", "edSearch", "cxSearchDX",
             "cxDBCamera", "CBHwdNew", "Label3", "BtnStyle"})
        EXPECT_NE(w->findChild<QWidget*>(QLatin1String(sName)), nullptr) << sName;
    for (const char* sName : {"PopupClose", "PopupAspectRatio", "PopupZoom", "PopupRotate", "PopupDevExSkin",
             "PopupHistory", "PopupAbout", "PopupMenu1"})
        EXPECT_NE(w->findChild<QMenu*>(QLatin1String(sName)), nullptr) << sName;

    EXPECT_EQ(w->windowTitle(), QStringLiteral("ZELTO Player"));
    EXPECT_EQ(Component<QCheckBox>(w, "CbSingleTab")->text(), QStringLiteral("Единичен таб  "));
    EXPECT_EQ(Component<QPushButton>(w, "cxSearchDX")->text(), QStringLiteral("Търси"));
    EXPECT_EQ(Component<QToolButton>(w, "BtnStyle")->text(), QStringLiteral("Кожи"));
    EXPECT_EQ(Component<QPushButton>(w, "BOKM")->text(), QStringLiteral("✓"));
    EXPECT_EQ(Component<QLabel>(w, "Label3")->text(), QStringLiteral("Хардуерно декодиране"));
    EXPECT_EQ(Component<QAction>(w, "P1")->text(), QStringLiteral("Възпроизвеждане"));
    EXPECT_EQ(Component<QScrollBar>(w, "SBVolume")->maximum(), 100);
    // Every icon button of the toolbar, the footer and the camera panel shows its artwork, scaled, inside it.
    for (const char* sPanel : {"PHead", "PFoter", "PanelCameras"}) {
        auto* panel = w->findChild<QWidget*>(QLatin1String(sPanel));
        ASSERT_NE(panel, nullptr) << sPanel;
        // Direct children only: a button nested in a further container inside the panel is not
        // looked at.
        for (QToolButton* button : panel->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!button->text().isEmpty())
                continue; // a captioned button
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_FALSE(button->icon().isNull());
            // An icon can be non-null and still give no picture, so the pixmap is requested at the
            // size the button really uses.
            EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull());
            // The lower bound grows with the window's scale: at 1.25 an icon must be at least
            // qRound(20.0) = 20 pixels high. The two checks below keep it from outgrowing its
            // button.
            EXPECT_GE(button->iconSize().height(), qRound(16 * w->Scale));
            EXPECT_LE(button->iconSize().width(), button->width());
            EXPECT_LE(button->iconSize().height(), button->height());
        }
    }

    QStringList modes;
    for (int i = 0; i < Component<QComboBox>(w, "CBHwdNew")->count(); ++i)
        modes << Component<QComboBox>(w, "CBHwdNew")->itemText(i);
    // Both the names and their order are compared, so a mode added, dropped or moved in the combo
    // box needs the same change here.
    EXPECT_EQ(modes,
        QStringList(
            {"no", "auto", "auto-unsafe", "vaapi", "vaapi-copy", "vdpau", "vdpau-copy", "drm", "drm-copy", "v4l2m2m",
                "v4l2m2m-copy", "nvdec", "nvdec-copy", "vulkan", "vulkan-copy", "cuda", "cuda-copy", "crystalhd"}));
    QStringList closeItems;
    // Name and caption are joined into one string, which shows at once if an action has been given
    // the caption of another. The order in the menu counts too.
    for (QAction* item : Component<QMenu>(w, "PopupClose")->actions())
        closeItems << item->objectName() + "=" + item->text();
    EXPECT_EQ(closeItems,
        QStringList(
            {"C1=Затваря активния таб", "Close1=Затваря всички табове", "c2=Затваря всички табове освен активния"}));
    // After the default item, each item is the caption a picture of its own ratio is shown by.
    const QList<QAction*> aspectItems = Component<QMenu>(w, "PopupAspectRatio")->actions();
    // The default item and ten ratios. The size is asserted first because first() below must not
    // be called on an empty list.
    ASSERT_EQ(aspectItems.size(), 11);
    EXPECT_EQ(aspectItems.first()->text(), zelto::AspectLabel(QString()));
    // Goes from caption to number and back. An item "16:9" splits into 16 and 9, gives 1.777778
    // with six decimals, and AspectLabel() must turn that back into "16:9". A caption that is not
    // two parts around one colon stops the test.
    for (QAction* item : aspectItems.mid(1)) {
        const QStringList yParts = item->text().split(QLatin1Char(':'));
        ASSERT_EQ(yParts.size(), 2) << item->text().toStdString();
        const double fRatio = yParts[0].toDouble() / yParts[1].toDouble();
        EXPECT_EQ(zelto::AspectLabel(QString::number(fRatio, 'f', 6)), item->text());
    }
    EXPECT_EQ(Component<QMenu>(w, "PopupDevExSkin")->actions().size(), 26);
    EXPECT_TRUE(Tabs(w)->tabsClosable());
    EXPECT_TRUE(Tabs(w)->isMovable());
}

// Start-up ---------------------------------------------------------------------------------------

TEST_F(MainWindowTest, StartOnEmptyFolderCreatesCatalogueAndDisablesPlayback)
{
    // The file must be absent beforehand, or finding it after the start would not prove that the
    // start created it.
    ASSERT_FALSE(QFile::exists(DataFile("zelto.DB3")));
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_TRUE(w->DatabaseOpen());
    EXPECT_TRUE(QFile::exists(DataFile("zelto.DB3")));
    // The play button stays enabled without any stream, unlike the controls below, which act on a
    // running picture.
    EXPECT_TRUE(Component<QToolButton>(w, "SBPlay")->isEnabled());
    for (const char* sName : {"SBMute", "SBVolume", "SBPause", "SBStop", "SBRecord", "SBScreenShot", "SBStopRecording",
             "AspectRatio", "SBZoom", "SBRotate"})
        EXPECT_FALSE(Component<QWidget>(w, sName)->isEnabled()) << sName;
    // These are actions and not widgets, so the loop above cannot cover them.
    EXPECT_FALSE(Component<QAction>(w, "AZoomPlus")->isEnabled());
    EXPECT_FALSE(Component<QAction>(w, "AZoomMinus")->isEnabled());
    // An empty catalogue: the play button has nothing to play.
    w->SBPlayClick();
    EXPECT_EQ(Tabs(w)->count(), 0);
}

struct BrokenCatalogueCase {
    const char* sName;
    // Called after the path has been cleared, so it may create either a file or a folder there.
    std::function<void(const QString&)> fnBreak; // given the catalogue's path
};

// Each round puts a different kind of damage at the catalogue's path, starts the window on it and
// expects the same outcome: one message box naming the file, a visible window and no playback.
TEST_F(MainWindowTest, BrokenDatabaseShowsItsErrorAndKeepsRunning)
{
    const BrokenCatalogueCase cases[] = {
        {"a folder where the file belongs", [](const QString& sPath) { QDir().mkpath(sPath); }},
        {"random bytes",
            [](const QString& sPath) {
                QFile file(sPath);
                // A fatal assertion inside a lambda leaves only that lambda, which also has to
                // return void. The round would still go on to start the window.
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                QByteArray bytes(8192, '\0');
                // A fixed formula gives the same bytes on every run: index 0 yields 13 and index 1
                // yields 7932 % 251 = 151. The result does not begin with the header of an SQLite
                // file.
                for (int i = 0; i < bytes.size(); ++i)
                    bytes[i] = char((i * 7919 + 13) % 251);
                file.write(bytes);
            }},
        {"a view by the table's name, which cannot take the missing columns",
            [](const QString& sPath) {
                // Unlike the other two cases this is a valid SQLite database, so opening it is not
                // enough to notice the trouble. It shows only when the table's columns are dealt
                // with.
                sqlite3* pDb = nullptr;
                ASSERT_EQ(sqlite3_open(sPath.toUtf8().constData(), &pDb), SQLITE_OK);
                sqlite3_exec(pDb,
                    "CREATE TABLE cams (PROTOCOL TEXT, URL TEXT); CREATE VIEW zelto AS SELECT * FROM cams", nullptr,
                    nullptr, nullptr);
                sqlite3_close(pDb);
            }},
    };
    for (const BrokenCatalogueCase& c : cases) {
        SCOPED_TRACE(c.sName);
        QFile::remove(DataFile("zelto.DB3"));
        // QFile::remove() does not delete a folder, and the first case leaves one. Both calls
        // together clear the path whichever kind the previous round made.
        QDir(DataFile("zelto.DB3")).removeRecursively();
        c.fnBreak(DataFile("zelto.DB3"));
        // Has to exist before the window starts, because the message box comes up during the start
        // and blocks until something answers it.
        ModalResponder responder(ModalResponder::Accept);
        Tfrmzeltoplayer* w = StartWindow();
        ASSERT_EQ(responder.count(), 1);
        EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
        EXPECT_FALSE(responder.texts().first().isEmpty());
        // Makes sure that the text recorded first is the message and not merely the caption of the
        // box's button.
        EXPECT_NE(responder.texts().first(), QStringLiteral("OK"));
        // The box says which file it is about.
        EXPECT_TRUE(responder.texts().first().contains(QDir::toNativeSeparators(DataFile("zelto.DB3"))))
            << responder.texts().first().toStdString();
        EXPECT_FALSE(w->DatabaseOpen());
        // Nothing plays: the playback group is off, only the play button is left.
        EXPECT_TRUE(Component<QToolButton>(w, "SBPlay")->isEnabled());
        for (const char* sName : {"SBPause", "SBStop", "SBMute", "SBZoom", "SBRecord"})
            EXPECT_FALSE(Component<QWidget>(w, sName)->isEnabled()) << sName;
        EXPECT_FALSE(Component<QAction>(w, "AZoomPlus")->isEnabled());
        EXPECT_TRUE(w->isVisible());
        // The button is enabled, so a user can press it without a catalogue. The click must then
        // open no tab.
        w->SBPlayClick();
        EXPECT_EQ(Tabs(w)->count(), 0);
        CloseWindow();
    }
}

// Full screen is entered twice and left by Escape from two different widgets, the tabs and the
// search field. A text field handles keys itself, which makes it the harder case.
TEST_F(MainWindowTest, EscapeInAnyControlLeavesFullScreen)
{
    const std::string sClip = MakeTestClip(m_cData->path());
    // An empty path means that no clip could be made, and nothing after this point would mean
    // anything.
    ASSERT_FALSE(sClip.empty());
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(QString::fromStdString(sClip), QStringLiteral("Клип"));
    // Playback starts in the background, so the test waits for the state. The player pointer is
    // tested first in case it is not set yet.
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer && w->cPlayer->GetState() == mpsPlay; }));
    QToolButton* fullScreen = Component<QToolButton>(w, "SBFullScreen");
    fullScreen->click();
    QApplication::processEvents();
    EXPECT_FALSE(Component<QFrame>(w, "PHead")->isVisible());
    EXPECT_FALSE(Component<QWidget>(w, "PanelCameras")->isVisible());
    QTest::keyClick(Tabs(w), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    fullScreen->click();
    QApplication::processEvents();
    EXPECT_FALSE(Component<QFrame>(w, "PHead")->isVisible());
    w->activateWindow();
    QTest::keyClick(Component<QLineEdit>(w, "edSearch"), Qt::Key_Escape);
    // Checked straight after the key without waiting, so the bars must be back by the time the key
    // press has been handled.
    EXPECT_TRUE(Component<QFrame>(w, "PHead")->isVisible());
    EXPECT_TRUE(Component<QFrame>(w, "PFoter")->isVisible());
    EXPECT_TRUE(Tabs(w)->tabBar()->isVisible());
    EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
}

// Settings ---------------------------------------------------------------------------------------

TEST_F(MainWindowTest, CleanAccountStartsWithDefaults)
{
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("no"));
    EXPECT_EQ(Component<QComboBox>(w, "CBHwdNew")->currentText(), QStringLiteral("no"));
    EXPECT_EQ(w->SkinName, QStringLiteral("DevExpressStyle"));
    // Asserted on its own because the next line reads the text through the returned pointer.
    ASSERT_NE(CheckedItem(Component<QMenu>(w, "PopupDevExSkin")), nullptr);
    EXPECT_EQ(CheckedItem(Component<QMenu>(w, "PopupDevExSkin"))->text(), QStringLiteral("DevExpressStyle"));
    EXPECT_FALSE(w->SingleTab);
    EXPECT_FALSE(Component<QCheckBox>(w, "CbSingleTab")->isChecked());
    EXPECT_EQ(w->MAX_RECENT, 20);
    EXPECT_EQ(Component<QSpinBox>(w, "cxMAX_RECENT_FILES")->value(), 20);
    // The base width is the least: the window is as wide as its toolbar needs.
    EXPECT_GE(w->frameGeometry().width(), qRound(1157 * w->Scale));
    // The height has no such allowance and must match exactly: at a scale of 1.25 it is
    // qRound(803.75) = 804. Frame geometry includes the title bar and borders, not just the client
    // area.
    EXPECT_EQ(w->frameGeometry().height(), qRound(643 * w->Scale));
    EXPECT_EQ(w->frameGeometry().center(), w->screen()->availableGeometry().center());
    // Reads never write a default back.
    EXPECT_TRUE(QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).allKeys().isEmpty());
}

// Changes each setting the way a user would, closes the window, and compares a second window with
// the first one's values.
TEST_F(MainWindowTest, EachSettingIsStoredAndReadBackAtTheNextStart)
{
    Tfrmzeltoplayer* w = StartWindow();
    auto* decoding = Component<QComboBox>(w, "CBHwdNew");
    decoding->setCurrentIndex(decoding->findText("auto"));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user. The
    // signal is sent by hand so that the window takes the mode over.
    emit decoding->activated(decoding->currentIndex());
    auto* singleTab = Component<QCheckBox>(w, "CbSingleTab");
    // The click goes near the left edge, onto the box or its caption. A check box wider than its
    // content ignores a click in the empty part, so its centre would not be a sure target.
    QTest::mouseClick(singleTab, Qt::LeftButton, {}, QPoint(5, singleTab->height() / 2));
    Component<QSpinBox>(w, "cxMAX_RECENT_FILES")->setValue(5);
    QTest::mouseClick(Component<QPushButton>(w, "BOKM"), Qt::LeftButton);
    // Index 9 is Office2010Blue. The same index is used after the restart to find the checked
    // item, so reordering the skins means changing both places.
    Component<QMenu>(w, "PopupDevExSkin")->actions().at(9)->trigger();
    w->resize(900, 500);
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("auto"));
    EXPECT_TRUE(w->SingleTab);
    EXPECT_EQ(w->MAX_RECENT, 5);
    EXPECT_EQ(w->SkinName, QStringLiteral("Office2010Blue"));
    // Read while the window is still open: the skin is stored when it is chosen and does not wait
    // for the close.
    EXPECT_EQ(StoredText("Style"), QStringLiteral("Office2010Blue"));
    // Taken before the close, since the restored size is compared with frames included, not with
    // the 900 by 500 passed to resize().
    const QSize outer = w->frameGeometry().size();
    CloseWindow();

    w = StartWindow();
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("auto"));
    EXPECT_EQ(Component<QComboBox>(w, "CBHwdNew")->currentText(), QStringLiteral("auto"));
    EXPECT_TRUE(w->SingleTab);
    EXPECT_TRUE(Component<QCheckBox>(w, "CbSingleTab")->isChecked());
    EXPECT_EQ(w->MAX_RECENT, 5);
    EXPECT_EQ(Component<QSpinBox>(w, "cxMAX_RECENT_FILES")->value(), 5);
    EXPECT_EQ(w->SkinName, QStringLiteral("Office2010Blue"));
    QMenu* skins = Component<QMenu>(w, "PopupDevExSkin");
    EXPECT_EQ(CheckedItem(skins), skins->actions().at(9));
    EXPECT_EQ(w->frameGeometry().size(), outer);
}

// The item text stays the bare mode name, and the description is kept beside it under the tool tip
// role. Whichever way an item is found, only the name may reach the settings and the window's
// field.
TEST_F(MainWindowTest, DecodingModesAreDescribedWhileTheStoreKeepsTheModeName)
{
    Tfrmzeltoplayer* w = StartWindow();
    auto* decoding = Component<QComboBox>(w, "CBHwdNew");
    for (int i = 0; i < decoding->count(); ++i)
        EXPECT_FALSE(decoding->itemData(i, Qt::ToolTipRole).toString().isEmpty())
            << decoding->itemText(i).toStdString();
    const std::pair<const char*, QString> described[] = {
        {"no", QStringLiteral("без, само процесорът")},
        {"auto", QStringLiteral("автоматично, само надеждните")},
        {"vaapi-copy", QStringLiteral("VA-API: Intel, AMD, с копиране в паметта")},
    };
    for (const auto& [sMode, sDescription] : described)
        EXPECT_EQ(decoding->itemData(decoding->findText(sMode), Qt::ToolTipRole).toString(), sDescription) << sMode;
    // The open list is wide enough for the description beside the mode.
    decoding->showPopup();
    // The list is a window of its own and may appear a little later, and its width means nothing
    // until it is shown.
    ASSERT_TRUE(WaitUntil([&] { return decoding->view()->isVisible(); }));
    // Measured in the list's own font, so the bound follows whatever font the test machine has.
    const QFontMetrics metrics(decoding->view()->font());
    EXPECT_GT(decoding->view()->viewport()->width(),
        metrics.horizontalAdvance(QStringLiteral("auto-unsafe — автоматично, всички")));
    decoding->hidePopup();

    // Finds the item by its description, as a user reading the list would. findData() gives -1
    // when nothing matches, which the assertion catches before the index is used.
    const int nAuto = decoding->findData(QStringLiteral("автоматично, само надеждните"), Qt::ToolTipRole);
    ASSERT_GE(nAuto, 0);
    decoding->setCurrentIndex(nAuto);
    emit decoding->activated(nAuto);
    EXPECT_EQ(StoredText("HardwareDecoding"), QStringLiteral("auto"));
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("auto"));
    EXPECT_EQ(decoding->currentText(), QStringLiteral("auto"));
}

// Typing a number is not enough. Without a click on BOKM the value 7 reaches neither the running
// window nor the next start, and both keep 20.
TEST_F(MainWindowTest, HistoryLimitNeedsTheConfirmButton)
{
    Tfrmzeltoplayer* w = StartWindow();
    Component<QSpinBox>(w, "cxMAX_RECENT_FILES")->setValue(7);
    EXPECT_EQ(w->MAX_RECENT, 20);
    CloseWindow();
    w = StartWindow();
    EXPECT_EQ(w->MAX_RECENT, 20);
}

TEST_F(MainWindowTest, StoredHistoryLimitOutsideTheSpinBoxIsTakenAsShown)
{
    // Pairs of stored and used value. The limit is brought into 1 to 200: -3 and 0 become 1, 500
    // becomes 200, and 12 stays. Field and spin box must agree, or the window would show a limit
    // it does not use.
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {500, 200}, {12, 12}};
    for (const auto& [nStored, nUsed] : cases) {
        SCOPED_TRACE(nStored);
        QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("MAX_RECENT_FILES", nStored);
        Tfrmzeltoplayer* w = StartWindow();
        EXPECT_EQ(Component<QSpinBox>(w, "cxMAX_RECENT_FILES")->value(), nUsed);
        EXPECT_EQ(w->MAX_RECENT, nUsed);
        CloseWindow();
    }
}

TEST_F(MainWindowTest, UnknownStoredModeKeepsTheFieldWithoutASelection)
{
    // A mode that is missing from the list is kept as stored instead of being replaced by a
    // default, while the combo box shows no selection, index -1.
    QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("HardwareDecoding", "rkmpp");
    // Any whole number will do as a flag here: 7 is not 0, so it reads as true.
    QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("SingleTab", 7);
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("rkmpp"));
    EXPECT_EQ(Component<QComboBox>(w, "CBHwdNew")->currentIndex(), -1);
    EXPECT_TRUE(w->SingleTab);
}

TEST_F(MainWindowTest, StoredWindowsModeReadsAsAuto)
{
    // Handled differently from the unknown mode above: this name is turned into "auto", both in
    // the field and in the combo box.
    QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("HardwareDecoding", "d3d11va-copy");
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(w->HardwareDecoding, QStringLiteral("auto"));
    EXPECT_EQ(Component<QComboBox>(w, "CBHwdNew")->currentText(), QStringLiteral("auto"));
}

struct BadValueCase {
    const char* sName;
    const char* sValue;
};

TEST_F(MainWindowTest, ValueOfTheWrongTypeIsReportedOnceAndItsDefaultTaken)
{
    // "1157px" begins with a valid number and "yes" looks like a flag, yet both must be refused.
    // The value is taken whole or not at all.
    const BadValueCase cases[] = {{"Height", "zz"}, {"Width", "1157px"}, {"WindowState", "max"}, {"SingleTab", "yes"},
        {"MAX_RECENT_FILES", "many"}};
    // The default size, as a clean account gets it.
    const QSize defaultSize = StartWindow()->frameGeometry().size();
    CloseWindow();
    for (const BadValueCase& c : cases) {
        SCOPED_TRACE(c.sName);
        // Drops what the previous round and its window left in the store. An old bad value would
        // otherwise raise a second box and break the count below.
        QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).clear();
        QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue(c.sName, c.sValue);
        ModalResponder responder(ModalResponder::Accept);
        Tfrmzeltoplayer* w = StartWindow();
        ASSERT_EQ(responder.count(), 1);
        EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
        // The message has to name both the key and the offending text, so that the user can find
        // the entry.
        EXPECT_TRUE(responder.texts().first().contains(QLatin1String(c.sName)));
        EXPECT_TRUE(responder.texts().first().contains(QLatin1String(c.sValue)));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->frameGeometry().size(), defaultSize);
        EXPECT_FALSE(w->SingleTab);
        EXPECT_EQ(w->MAX_RECENT, 20);
        // The rest of the start-up ran: the playback group is off and the history menu is built.
        EXPECT_FALSE(Component<QToolButton>(w, "SBPause")->isEnabled());
        EXPECT_FALSE(Component<QMenu>(w, "PopupHistory")->actions().isEmpty());
        CloseWindow();
    }
}

// The first timer throws from inside the event loop, and the second proves that events are still
// delivered afterwards. The box must show exactly the exception's text.
TEST_F(MainWindowTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    Tfrmzeltoplayer* w = StartWindow();
    ModalResponder responder(ModalResponder::Accept);
    QTimer::singleShot(0, w, [] { throw std::runtime_error("Грешка в обработчика"); });
    bool bLaterEventRan = false;
    QTimer::singleShot(50, w, [&] { bLaterEventRan = true; });
    // Waits for both signs, since the later timer may also fire while the box is still open.
    ASSERT_TRUE(WaitUntil([&] { return bLaterEventRan && responder.count() > 0; }));
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
    EXPECT_EQ(responder.texts().first(), QStringLiteral("Грешка в обработчика"));
    EXPECT_TRUE(w->isVisible());
}

// At the close three things are at stake: the settings, the open tab and an unsaved catalogue row.
// A failure of the first must cost exactly one message box and must not stop the other two.
TEST_F(MainWindowTest, UnwritableSettingsAtCloseStillCloseTheTabsAndPostThePendingRow)
{
    const std::string sClip = MakeTestClip(m_cData->path());
    ASSERT_FALSE(sClip.empty());
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(QString::fromStdString(sClip), QStringLiteral("Клип"));
    ASSERT_EQ(Tabs(w)->count(), 1);
    zelto::TCameraQuery* query = Catalogue(w);
    // Starts a new row that stays pending until it is posted. The test never posts it, so finding
    // it after the restart shows that the close did.
    ASSERT_TRUE(query->append());
    query->setField(zelto::TCameraField::Name, QStringLiteral("Неприключена"));
    query->setField(zelto::TCameraField::Url, QStringLiteral("127.0.0.1/live"));
    query->setField(zelto::TCameraField::Width, QStringLiteral("640"));
    query->setField(zelto::TCameraField::Height, QStringLiteral("480"));
    ASSERT_TRUE(query->isPending());

    // A folder where the settings file belongs: every write of the store fails.
    const QString sStore = QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).fileName();
    QFile::remove(sStore);
    ASSERT_TRUE(QDir().mkpath(sStore));
    // A destructor does the clean-up so that it also runs when an assertion returns early. A
    // folder left here would make each later test that stores settings fail. It stays in place
    // until the test ends, so the second start below runs with it too.
    struct RestoreStore {
        QString sPath;
        ~RestoreStore() { QDir(sPath).removeRecursively(); }
    } restore{sStore};

    ModalResponder responder(ModalResponder::Accept);
    w->close();
    EXPECT_EQ(responder.count(), 1);
    EXPECT_EQ(Tabs(w)->count(), 0);
    EXPECT_EQ(w->cPlayer, nullptr);
    // The window has been closed but not yet torn down by CloseWindow(), so its catalogue object
    // can still be asked for its state.
    EXPECT_FALSE(query->isActive());
    CloseWindow();

    w = StartWindow();
    EXPECT_TRUE(Catalogue(w)->locate(QStringLiteral("Неприключена")));
}

// Without a session bus none is launched: libdbus would start a dbus-daemon that outlives the program.
TEST_F(MainWindowTest, NoSessionBusIsLaunchedWhenNoneIsSet)
{
    // With a bus configured the connection would rightly succeed, and the checks below would prove
    // nothing.
    if (zelto::SecretKeyStore::sessionBusConfigured())
        GTEST_SKIP() << "this session has a bus";
    Tfrmzeltoplayer* w = StartWindow();
    Component<QScrollBar>(w, "SBVolume")->setValue(40); // a control change is told to the accessibility bridge
    QCoreApplication::processEvents();
    // sessionBus() connects on first use, so the line makes an attempt of its own, which must find
    // no bus.
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    // The environment is as the user gave it, for anything the program starts.
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
}

// Process-wide formats, aspect labels, the login test ---------------------------------------------

TEST(ProcessFormats, DecimalPointIsDotForQtAndLibmpv)
{
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
    // A null locale only queries the current setting and changes nothing. libmpv requires "C" for
    // numbers, since a decimal comma would spoil the values it parses and prints.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

struct AspectCase {
    const char* sRatio;
    const char* sLabel;
};

TEST(AspectLabel, MapsRatiosToMenuCaptions)
{
    // A near value is accepted, so 1.34 gives 4:3, but close neighbours such as 1.375 and 1.4 stay
    // apart. 1.222222 is 0.027778 away from 5:4 and gets the default caption, as do empty text,
    // words, a decimal comma and a negative number.
    const AspectCase cases[] = {
        {"1.333333", "4:3"},
        {"1.777778", "16:9"},
        {"1", "1:1"},
        {"1.25", "5:4"},
        {"1.375", "11:8"},
        {"1.4", "14:10"},
        {"1.5", "3:2"},
        {"1.555556", "14:9"},
        {"1.6", "16:10"},
        {"2.35", "2.35:1"},
        {"1.34", "4:3"},
        {"1.222222", "По подразбиране"},
        {"", "По подразбиране"},
        {"abc", "По подразбиране"},
        {"1,25", "По подразбиране"},
        {"-1.000000", "По подразбиране"},
    };
    for (const AspectCase& c : cases)
        EXPECT_EQ(zelto::AspectLabel(QString::fromUtf8(c.sRatio)), QString::fromUtf8(c.sLabel)) << c.sRatio;
    // The other direction, from size to text: 1280 / 720 is rounded to six decimals, while 720 /
    // 576 gives "1.25" and a square gives "1", without trailing zeros. Each result is also an
    // input in the table above.
    EXPECT_EQ(zelto::AspectRatioText(1280, 720), QStringLiteral("1.777778"));
    EXPECT_EQ(zelto::AspectRatioText(720, 576), QStringLiteral("1.25"));
    EXPECT_EQ(zelto::AspectRatioText(640, 480), QStringLiteral("1.333333"));
    EXPECT_EQ(zelto::AspectRatioText(1000, 1000), QStringLiteral("1"));
}

// Only an RTSP status of 401 or 403 answered to a request is a refused login; words about
// authorization or the digits 401 elsewhere in a line are not.
TEST(LoginTest, PassesRefusalsOnly)
{
    // Several negatives are near misses: port 14010 and "4d401f" both contain the digits 401,
    // "authcam" contains "auth", and 404 is a refusal for another reason than the login.
    const std::pair<const char*, bool> yCases[] = {
        {"method DESCRIBE failed: 401 Unauthorized", true},
        {"rtsp: method SETUP failed: 403 Forbidden", true},
        {"method PLAY failed: 401 Unauthorized", true},
        {"missing AUTHORIZATION header", false},
        {"Authentication failed", false},
        {"error 4 0 1", false},
        {"Connection refused", false},
        {"tcp: Connection to tcp://127.0.0.1:14010?timeout=0 failed: Connection refused", false},
        {"Failed to open rtsp://authcam.invalid/live.", false},
        {"profile-level-id field value is not a valid number: 4d401f", false},
        {"method DESCRIBE failed: 404 Not Found", false},
    };
    for (const auto& [sMsg, bRefusal] : yCases)
        EXPECT_EQ(IsLoginFailure(QString::fromLatin1(sMsg)), bRefusal) << sMsg;
}

// Single instance -----------------------------------------------------------------------------------

TEST(SingleInstance, SecondStartEndsWithZeroAndACrashReleasesTheLock)
{
    QProcess holder;
    // Runs this same test executable as the helper, because the lock has to be held by a process
    // that can really crash.
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-instance-lock")});
    ASSERT_TRUE(holder.waitForStarted());
    // Also stops waiting when the helper has ended, so a failed start shows at once on the next
    // line instead of after ten seconds.
    ASSERT_TRUE(WaitUntil([&] { return holder.canReadLine() || holder.state() != QProcess::Running; }, 10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("HELD"));

    // The same object is used again at the end: a refused acquire() must leave it able to try once
    // more.
    zelto::SingleInstanceLock second;
    EXPECT_EQ(second.acquire(), zelto::SingleInstanceLock::Outcome::HeldByAnother);

    // The real program, started by the same user while the lock is held.
    QProcess program;
    program.start(QStringLiteral(ZELTO_EXECUTABLE), {});
    // A program that opened its window instead of giving way would run on and fail here by the
    // time limit.
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    holder.closeWriteChannel(); // the holder aborts now
    ASSERT_TRUE(holder.waitForFinished(10000));
    // Tells a real crash from the helper's ordinary return with 3, which would count as a normal
    // exit.
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(second.acquire(), zelto::SingleInstanceLock::Outcome::Acquired);
}

TEST(SingleInstance, ChildProcessesDoNotInheritTheLock)
{
    // Declared outside the block so that the child outlives the lock. When the block ends the lock
    // is released while "sleep" still runs, and a handle inherited by the child could keep it
    // held.
    QProcess child;
    {
        zelto::SingleInstanceLock lock;
        ASSERT_EQ(lock.acquire(), zelto::SingleInstanceLock::Outcome::Acquired);
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted());
    }
    zelto::SingleInstanceLock next;
    EXPECT_EQ(next.acquire(), zelto::SingleInstanceLock::Outcome::Acquired);
    // Ends the child now instead of letting it sleep out its 30 seconds, and waits so that it is
    // gone before the QProcess object is destroyed.
    child.kill();
    child.waitForFinished();
}

// About -------------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, F2OpensTheAboutBoxWithTheVersion)
{
    Tfrmzeltoplayer* w = StartWindow();
    // Filled from inside the handler, because the labels belong to the dialog and can be read
    // reliably only while it is open.
    QString sVersion, sTitle;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* about = qobject_cast<TFrmAboutMain*>(modal)) {
            sVersion = Component<QLabel>(about, "LVersion")->text();
            sTitle = Component<QLabel>(about, "LTitle")->text();
        }
        // A handler of one's own has to close the dialog itself, otherwise the key press below
        // would not return from the modal loop.
        ModalResponder::Accept(modal);
    });
    QApplication::setActiveWindow(w);
    // The shortcut needs the application's active window, not the X server's focus, which a bare Xvfb may not give.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; }, 5000));
    // The key goes to the search field, which shows that the shortcut works while a text field has
    // it. The count is checked without waiting, so the box must have opened and closed within the
    // key press.
    QTest::keyClick(Component<QLineEdit>(w, "edSearch"), Qt::Key_F2);
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.classes().first(), QStringLiteral("TFrmAboutMain"));
    EXPECT_EQ(sVersion, QStringLiteral("Version 3.0.0.0"));
    EXPECT_EQ(sTitle, QStringLiteral("ZELTO Player"));
}
