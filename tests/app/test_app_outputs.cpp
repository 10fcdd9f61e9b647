// Every control of the picture on the video output the machine gets and on the other one: zoom,
// rotation, shape, texts on the picture, screenshots and full screen each show
// on the screen. The suite runs this program once as the machine decides (Xvfb: software OpenGL,
// so X11's output) and once with the OpenGL output set in the settings (ZELTO_TEST_VIDEO_OUTPUT).
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>

#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/registrysettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

// What the screen shows over the panel, small and grey: enough to tell one picture from another.
QImage Seen(QWidget* panel)
{
    const QPoint origin = panel->mapToGlobal(QPoint(0, 0));
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), panel->width(), panel->height());
    return shot.toImage()
        .scaled(48, 27, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels, in thousandths, whose grey differs clearly: a line of text counts.
double Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1000;
    int nChanged = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            nChanged += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40;
    return 1000.0 * nChanged / (a.width() * a.height());
}

double Brightness(const QImage& image)
{
    double fSum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            fSum += qGray(image.pixel(x, y));
    return fSum / (image.width() * image.height());
}

const double kSame = 2;
const double kChanged = 6;

using OutputTest = StreamTest;

TEST_F(OutputTest, EveryPictureControlShowsOnTheChosenOutput)
{
    const char* sSet = std::getenv("ZELTO_TEST_VIDEO_OUTPUT");
    const std::string sExpected = sSet && *sSet ? sSet : "x11"; // Xvfb: no direct rendering, XVideo without adaptors
    if (sSet && *sSet) {
        ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegVideoOutput(QString::fromLatin1(sSet))));
    }
    Tfrmzeltoplayer* w = StartWindow();
    w->setGeometry(0, 0, 1600, 700);
    w->PlayFile(Url("hd"), QStringLiteral("O"));
    ASSERT_TRUE(WaitPlaying());
    TMPVBasePlayer* player = w->cPlayer;
    std::string sOutput;
    EXPECT_EQ(player->GetPropertyString("current-vo", sOutput, false), 0);
    EXPECT_EQ(sOutput, sExpected);
    // The tab's caption on the picture has gone: it stays 4 s of the wall clock, and a loaded machine plays
    // the stream slower than that. A received stream's clock need not start at zero.
    const double fShown = player->CurrentSeconds();
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(WaitUntil([&] { return shown.elapsed() > 6000 && player->CurrentSeconds() > fShown + 5; }));
    QWidget* panel = ActiveTab(w)->VideoPanel();
    const QImage plain = Seen(panel);
    ASSERT_GT(Brightness(plain), 40) << "no picture on " << sExpected;

    const QDir shots(DataFile(QStringLiteral("screenshots")));
    struct Control {
        const char* sName;
        std::function<void()> fnDo;
        std::function<void()> fnUndo;
        std::function<bool()> fnAlsoShown = [] { return true; };
    };
    const auto trigger = [w](const char* sAction) {
        return [w, sAction] { Component<QAction>(w, sAction)->trigger(); };
    };
    const auto click = [w](const char* sButton) {
        return [w, sButton] { Component<QToolButton>(w, sButton)->click(); };
    };
    const Control controls[] = {
        {"zoom", trigger("Zoom1"), trigger("D1")},
        {"rotation", trigger("Rotate90clockwise1"), trigger("NormalPosition1")},
        {"shape", trigger("N11"), trigger("A1")},
        // The file's name is shown on the picture for a few seconds.
        {"screenshot and its text", click("SBScreenShot"), [] {}},
        // The panel covers the screen and the picture is drawn over it.
        // Without a window manager nothing resizes a maximised window: it covers the screen from the start.
        {"full screen",
            [&] {
                w->setGeometry(0, 0, 1920, 1080);
                click("SBFullScreen")();
            },
            [&] {
                click("SBFullScreen")();
                w->setGeometry(0, 0, 1600, 700);
            },
            [panel] { return panel->height() == 1080 && Brightness(Seen(panel)) > 40; }},
    };
    for (const Control& control : controls) {
        control.fnDo();
        EXPECT_TRUE(
            WaitUntil([&] { return Difference(Seen(panel), plain) > kChanged && control.fnAlsoShown(); }, 10000))
            << control.sName << " on " << sExpected << ": " << Difference(Seen(panel), plain);
        control.fnUndo();
        EXPECT_TRUE(WaitUntil([&] { return Difference(Seen(panel), plain) < kSame; }))
            << control.sName << " undone on " << sExpected << ": " << Difference(Seen(panel), plain);
    }

    const QStringList yShots = shots.entryList({QStringLiteral("ScreenShot_*.png")}, QDir::Files);
    ASSERT_EQ(yShots.size(), 1);
    QImage picture;
    ASSERT_TRUE(WaitUntil([&] { return picture.load(shots.filePath(yShots.first())); }));
    EXPECT_EQ(picture.size(), QSize(1280, 720));
    EXPECT_GT(qGray(picture.pixel(100, 100)), 100); // the test pattern's bars
}

} // namespace
