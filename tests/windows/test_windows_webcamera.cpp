// The local capture window on real GStreamer, with test cameras offered through the device monitor.
#include <gst/gst.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "settings/datapaths.h"
#include "tests/support/component.h"
#include "tests/support/tempdir.h"
#include "tests/windows/qtprinting.h"
#include "tests/windows/testcameraprovider.h"
#include "windows/capture/capturepipeline.h"
#include "windows/capture/frmwebcamera.h"

using zelto::test::Component;

namespace {

// Each camera has a frame size of its own, so the size of a grabbed frame tells which camera is
// running.
const TestCamera kBars{"Test camera bars", "smpte", 320, 240};
const TestCamera kBall{"Test camera ball", "ball", 640, 360};
const TestCamera kSnow{"Test camera snow", "snow", 160, 120};

// Answers each modal window the capture window opens, once, and records what it was.
class ModalAnswers {
public:
    // A modal window runs its own event loop inside the click that opens it, so the test's next
    // statement waits until it closes. The timer keeps firing in that inner loop and answers from
    // there, which is why this object must exist before the click.
    explicit ModalAnswers(std::function<void(QWidget*)> fnAnswer) : m_fnAnswer(std::move(fnAnswer))
    {
        m_cTimer.setInterval(20);
        QObject::connect(&m_cTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The capture window, shown modal, is the one under test, not an answer of it.
            if (!modal || !modal->isVisible() || qobject_cast<TFrmWebCamera*>(modal) || m_ySeen.contains(modal))
                return;
            // Noted before the answer is queued, so that a later tick neither records nor answers
            // the same window again.
            m_ySeen.append(modal);
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A message box is recorded by its text, any other window by its title, so a save
            // dialog appears as "Save Snapshot".
            yTexts.append(box ? box->text() : modal->windowTitle());
            // The window may be gone by the time the queued answer runs; the guard is then null.
            // With the timer as context, a pending answer is also dropped when this object is
            // destroyed.
            QPointer<QWidget> guard(modal);
            QTimer::singleShot(0, &m_cTimer, [this, guard] {
                if (guard)
                    m_fnAnswer(guard);
            });
        });
        m_cTimer.start();
    }
    QStringList yTexts;

private:
    std::function<void(QWidget*)> m_fnAnswer;
    QTimer m_cTimer;
    // Guarded pointers become null when their window is destroyed, so a later window at the same
    // address still counts as new.
    QList<QPointer<QWidget>> m_ySeen;
};

// Types sName into the save dialog and saves, as a user would; closes message boxes.
// yFolders collects the folder each dialog opened in.
std::function<void(QWidget*)> saveAs(const QString& sName, QStringList* yFolders = nullptr)
{
    // The name is copied but the folder list is held by pointer, so the list must outlive the
    // returned function.
    return [sName, yFolders](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (yFolders)
                yFolders->append(dialog->directory().absolutePath());
            // This is the name Qt's own file dialog gives its line edit; a native dialog would
            // have no such child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(sName);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        }
    };
}

void closeAnything(QWidget* modal)
{
    // A message box is a QDialog too, so this one branch closes both kinds of window.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

// What the X server shows in the video area: true when a visible part of it is not black (a sink that
// does not scale draws the frame at its own size in the middle).
bool showsPicture(QWidget* area)
{
    const QImage shot = area->screen()->grabWindow(area->winId()).toImage();
    int nLit = 0;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            nLit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
    // One pixel stands for each 8 by 8 block, so nLit * 64 estimates the lit area, which must
    // exceed a fiftieth of the shot. At 640 by 480 that is 4800 samples, of which more than 96
    // must be lit. An empty shot compares 0 > 0 and gives false.
    return nLit * 64 > shot.width() * shot.height() / 50;
}

// Polls the grabbed frame for up to 15 seconds while events keep running. It returns the last size
// seen and not a bool, so a failed comparison prints what actually arrived.
QSize frameSizeWhenShown(TFrmWebCamera& window, const QSize& want)
{
    QSize size;
    (void)QTest::qWaitFor(
        [&] {
            size = window.FilterGraph()->grabFrame().size();
            return size == want;
        },
        15000);
    return size;
}

// A button of the window, pressed as the user presses it.
void click(const TFrmWebCamera& window, const char* sButton)
{
    // click() runs the button's handlers before it returns, including any modal window they open,
    // and does nothing on a disabled button.
    Component<QToolButton>(&window, QLatin1String(sButton))->click();
}

QStringList listed(const QComboBox* combo)
{
    QStringList yNames;
    for (int i = 0; i < combo->count(); ++i)
        yNames << combo->itemText(i);
    return yNames;
}

// A file that cannot be opened gives an empty array and a short one gives fewer bytes, so the
// caller's comparison fails cleanly.
QByteArray head(const QString& sPath, int nBytes)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.read(nBytes) : QByteArray();
}

} // namespace

class WebCameraWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestCameraProvider();
        // Set before a window is opened, because the window fills its device list as it opens.
        SetTestCameras({kBars, kBall});
        zelto::DataPaths::setFolderOverride(QString::fromStdString(m_cData.path()));
    }
    // The override is set through a static call and would outlast the fixture, so it is cleared
    // while m_cData still exists.
    void TearDown() override { zelto::DataPaths::setFolderOverride(QString()); }

    // A window shown as the program shows it, without the modal loop, so the test drives it directly.
    std::unique_ptr<TFrmWebCamera> Open()
    {
        auto window = std::make_unique<TFrmWebCamera>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    QString Screenshot(const char* sName) const
    {
        return QString::fromStdString(m_cData.path()) + QStringLiteral("/screenshots/") + QLatin1String(sName);
    }

    TempDir m_cData{"zelto-webcam"};
};

TEST_F(WebCameraWindow, ListsDevicesPreviewsTheChosenOneAndStopsOnClose)
{
    auto window = Open();
    auto* cams = Component<QComboBox>(window.get(), "CBCamsNew");
    EXPECT_EQ(listed(cams), (QStringList{QString::fromStdString(kBars.sName), QString::fromStdString(kBall.sName)}));
    EXPECT_EQ(cams->currentIndex(), 0);
    EXPECT_EQ(Component<QSpinBox>(window.get(), "SECompresion")->value(), 90);
    EXPECT_EQ(Component<QComboBox>(window.get(), "ComboFormatNew")->currentText(), QStringLiteral("JPEG"));

    click(*window, "SBStart");
    EXPECT_EQ(frameSizeWhenShown(*window, QSize(320, 240)), QSize(320, 240));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsPicture(Component<QWidget>(window.get(), "VideoWindow")); }, 10000))
        << "the video area stayed black with " << TCapturePipeline::videoSinkName();

    // Start is pressed again without a stop in between: it must switch the running preview to the
    // newly chosen camera, which the 640 by 360 frame proves.
    cams->setCurrentIndex(1);
    click(*window, "SBStart");
    EXPECT_EQ(frameSizeWhenShown(*window, QSize(640, 360)), QSize(640, 360));

    SetTestCameras({kBars, kBall, kSnow}); // plugged in while the window is open
    // Moved off the first entry so that the reset to index 0 by the refresh is a visible change.
    cams->setCurrentIndex(1);
    click(*window, "SBRefresh");
    EXPECT_EQ(cams->count(), 3);
    EXPECT_EQ(cams->itemText(2), QString::fromStdString(kSnow.sName));
    EXPECT_EQ(cams->currentIndex(), 0);

    // Stop, and later closing while previewing, take the pipeline to the null state and let it go.
    for (const bool bClose : {false, true}) {
        // The stop pass comes first: it shows that the preview can start again after a stop, and
        // the close pass ends the use of the window.
        SCOPED_TRACE(bClose ? "close" : "stop");
        click(*window, "SBStart");
        ASSERT_TRUE(window->FilterGraph()->isActive());
        // The test's own reference keeps the pipeline readable after the window has let go of it,
        // so a count of exactly 1 below means that no other holder is left.
        GstElement* pipeline = GST_ELEMENT(gst_object_ref(window->FilterGraph()->pipeline()));
        if (bClose)
            window->close();
        else
            click(*window, "SBStop");
        // Read without a wait: the null state must be reached before the click or the close
        // returns.
        EXPECT_EQ(GST_STATE(pipeline), GST_STATE_NULL);
        EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline), 1) << "the window still holds the pipeline";
        EXPECT_FALSE(window->FilterGraph()->isActive());
        gst_object_unref(pipeline);
    }
}

TEST_F(WebCameraWindow, SnapshotsAreWrittenInTheChosenFormat)
{
    auto window = Open();
    click(*window, "SBStart");
    // Waits for a first frame, so that the snapshots below have a picture to take.
    ASSERT_EQ(frameSizeWhenShown(*window, QSize(320, 240)), QSize(320, 240));

    struct Case {
        int nFormat, nQuality;
        const char* sTyped;
        const char* sSaved;
        QByteArray yMagic;
    };
    // The chosen format decides the contents, and the extension is added only to a bare name:
    // "rough" becomes "rough.jpg", while "jpeg-inside.bmp" keeps its name and still holds JPEG
    // data.
    const Case yCases[] = {
        {1, 90, "bitmap", "bitmap.bmp", QByteArrayLiteral("BM")},
        {0, 1, "rough", "rough.jpg", QByteArrayLiteral("\xff\xd8\xff")},
        {0, 100, "fine", "fine.jpg", QByteArrayLiteral("\xff\xd8\xff")},
        {0, 90, "jpeg-inside.bmp", "jpeg-inside.bmp", QByteArrayLiteral("\xff\xd8\xff")},
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sTyped);
        Component<QComboBox>(window.get(), "ComboFormatNew")->setCurrentIndex(c.nFormat);
        Component<QSpinBox>(window.get(), "SECompresion")->setValue(c.nQuality);
        QStringList yFolders;
        // Lives for one pass only; a helper left over from an earlier case would answer the next
        // dialog with the wrong name.
        ModalAnswers answers(saveAs(QString::fromLatin1(c.sTyped), &yFolders));
        click(*window, "SBSnapshot");
        // Exactly one window may have come up, so an error box after the dialog would fail here.
        EXPECT_EQ(answers.yTexts, QStringList{QStringLiteral("Save Snapshot")});
        EXPECT_EQ(yFolders, QStringList{Screenshot("").chopped(1)});
        EXPECT_EQ(head(Screenshot(c.sSaved), c.yMagic.size()), c.yMagic);
        const QImage saved(Screenshot(c.sSaved));
        EXPECT_EQ(saved.size(), QSize(320, 240));
    }
    const QByteArray yBmp = head(Screenshot("bitmap.bmp"), 30);
    ASSERT_EQ(yBmp.size(), 30);
    // The bit count follows the 14-byte file header and 14 bytes of the info header, at bytes 28
    // and 29, low byte first: 24 is stored as 0x18, 0x00. The quint8 casts prevent sign extension.
    EXPECT_EQ(quint8(yBmp[28]) | quint8(yBmp[29]) << 8, 24) << "bits per pixel";
    // Quality 1 must give less than a third of the size of quality 100, which shows that the spin
    // box value reaches the encoder.
    EXPECT_LT(QFile(Screenshot("rough.jpg")).size() * 3, QFile(Screenshot("fine.jpg")).size());

    {
        ModalAnswers answers(closeAnything); // a cancelled dialog saves nothing
        click(*window, "SBSnapshot");
        EXPECT_EQ(answers.yTexts, QStringList{QStringLiteral("Save Snapshot")});
    }
    click(*window, "SBStop");
    ModalAnswers answers(closeAnything);
    click(*window, "SBSnapshot");
    // Gives the 20 ms poll several ticks, in case a window opened without holding up the click.
    QTest::qWait(100);
    EXPECT_TRUE(answers.yTexts.isEmpty()) << "a snapshot while stopped opened a window";
    // The four files are those of the table above, so neither the cancelled nor the stopped
    // attempt wrote one.
    EXPECT_EQ(QDir(Screenshot("")).entryList(QDir::Files).size(), 4);
}

TEST_F(WebCameraWindow, UncreatableScreenshotsFolderIsReportedAndNothingSaved)
{
    QFile blocker(Screenshot("").chopped(1)); // a plain file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = Open();
    click(*window, "SBStart");
    ASSERT_EQ(frameSizeWhenShown(*window, QSize(320, 240)), QSize(320, 240));
    // Uses the answer that really saves: if a save dialog did come up, the file name would be
    // entered and accepted instead of cancelled.
    ModalAnswers answers(saveAs(QStringLiteral("never-written")));
    click(*window, "SBSnapshot");
    ASSERT_EQ(answers.yTexts.size(), 1) << "a save dialog or a second window came up";
    // Making a folder where a plain file stands fails with EEXIST, and the message must carry the
    // system's text for that error.
    EXPECT_TRUE(answers.yTexts.first().contains(qt_error_string(EEXIST))) << answers.yTexts.first().toStdString();
    QStringList yFiles = QDir(QString::fromStdString(m_cData.path())).entryList(QDir::Files);
    yFiles.removeAll(QStringLiteral("zelto.log")); // the program's log, where the failure went too
    EXPECT_EQ(yFiles, QStringList{"screenshots"});
}

TEST_F(WebCameraWindow, BrokenSourceReportsItsErrorAndNoDeviceStaysBlack)
{
    SetTestCameras({TestCamera{"Test camera unplugged", "smpte", 320, 240, true}});
    {
        auto window = Open();
        ModalAnswers answers(closeAnything);
        click(*window, "SBStart");
        // Checked without a wait: the error box must have opened and been answered before the
        // click returned.
        ASSERT_EQ(answers.yTexts.size(), 1);
        // The message must end in a code of eight lowercase hex digits in brackets, with some text
        // before it, such as "text (0x0000001f)".
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral(".+ \\(0x[0-9a-f]{8}\\)$")).match(answers.yTexts.first()).hasMatch())
            << answers.yTexts.first().toStdString();
        EXPECT_TRUE(window->FilterGraph()->isActive()) << "the pipeline stays as it is";
    }
    SetTestCameras({});
    auto window = Open();
    EXPECT_EQ(Component<QComboBox>(window.get(), "CBCamsNew")->count(), 0);
    // -1 is the combo box's index for no selection, so Start runs here with no device chosen.
    EXPECT_EQ(Component<QComboBox>(window.get(), "CBCamsNew")->currentIndex(), -1);
    ModalAnswers answers(closeAnything);
    click(*window, "SBStart");
    // Leaves time for a late error window or a stray frame before both are ruled out.
    QTest::qWait(300);
    EXPECT_TRUE(answers.yTexts.isEmpty());
    // Asked of the sink, not of the screen: other test programs share the X server and their windows may lie on top.
    EXPECT_TRUE(window->FilterGraph()->grabFrame().isNull()) << "the sink received a frame with no device";
}

TEST_F(WebCameraWindow, FullScreenByDoubleClickOrButtonAndBackByDoubleClickOrEsc)
{
    auto window = Open();
    click(*window, "SBStart");
    QWidget* video = Component<QWidget>(window.get(), "VideoWindow");
    auto* fullScreen = Component<QToolButton>(window.get(), "SBFullScreen");
    auto* cams = Component<QComboBox>(window.get(), "CBCamsNew");
    struct Step {
        const char* sWhat;
        std::function<void()> fnDo;
        bool bFull;
    };
    // The order matters, since each step starts from the state the one before it left. The last
    // sends Esc to the combo box of a window that is already back to normal.
    const Step ySteps[] = {
        {"double click", [&] { QTest::mouseDClick(video, Qt::LeftButton); }, true},
        {"Esc", [&] { QTest::keyClick(video, Qt::Key_Escape); }, false},
        {"button", [&] { QTest::mouseClick(fullScreen, Qt::LeftButton); }, true},
        {"double click again", [&] { QTest::mouseDClick(video, Qt::LeftButton); }, false},
        {"Esc when not full screen", [&] { QTest::keyClick(cams, Qt::Key_Escape); }, false},
    };
    for (const Step& step : ySteps) {
        SCOPED_TRACE(step.sWhat);
        step.fnDo();
        // The window system may change the state later, so it is waited for. In the last step the
        // condition holds from the start, and the visibility check below is what counts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen() == step.bFull; }, 5000));
        EXPECT_EQ(Component<QFrame>(window.get(), "PanelTop")->isVisible(), !step.bFull);
        EXPECT_TRUE(window->isVisible()) << "Esc closed the window";
    }
}
