// Where a window's frame goes on a work area: its size bounded by the area and raised to its least,
// its centre kept where that leaves it wholly on the area.
#include <QRect>

#include <gtest/gtest.h>

#include "widgets/screenfit.h"

namespace {

struct FitCase {
    const char* sName;
    QRect frame;
    QSize least;
    QRect expected;
};

} // namespace

TEST(ScreenFit, FrameLiesWhollyOnTheAreaAtNoLessThanItsLeast)
{
    const QRect area(0, 0, 960, 540);
    const FitCase cases[] = {
        {"fits where it is", QRect(100, 100, 400, 300), QSize(200, 100), QRect(100, 100, 400, 300)},
        {"larger than the area, centred", QRect(-306, -84, 1572, 708), QSize(200, 100), QRect(0, 0, 960, 540)},
        {"wider only", QRect(-100, 100, 1160, 300), QSize(200, 100), QRect(0, 100, 960, 300)},
        {"off the right and bottom edges", QRect(800, 400, 400, 300), QSize(200, 100), QRect(560, 240, 400, 300)},
        {"off the top left corner", QRect(-50, -30, 400, 300), QSize(200, 100), QRect(0, 0, 400, 300)},
        {"below its least", QRect(400, 200, 1, 643), QSize(600, 300), QRect(101, 0, 600, 540)},
        {"a negative size", QRect(480, 270, -99999999, -5), QSize(600, 300), QRect(180, 120, 600, 300)},
        {"a least larger than the area keeps the top left on it", QRect(0, 0, 1200, 700), QSize(1100, 600),
            QRect(0, 0, 1100, 600)},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(TScreenFit::FitFrame(c.frame, c.least, area), c.expected) << c.sName;
}

TEST(ScreenFit, AreaAwayFromTheOrigin)
{
    // A second screen to the right, with a panel along its top.
    const QRect area(1920, 30, 1366, 738);
    EXPECT_EQ(TScreenFit::FitFrame(QRect(1000, 0, 400, 300), QSize(100, 100), area), QRect(1920, 30, 400, 300));
    EXPECT_EQ(TScreenFit::FitFrame(QRect(3000, 500, 400, 300), QSize(100, 100), area), QRect(2886, 468, 400, 300));
    EXPECT_TRUE(TScreenFit::Fits(QSize(1366, 738), area));
    EXPECT_FALSE(TScreenFit::Fits(QSize(1367, 700), area));
}
