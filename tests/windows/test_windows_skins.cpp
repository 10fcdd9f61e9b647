// Skins: the menu of 26 names, and their looks applied to the whole application.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSet>
#include <QStyle>
#include <QToolTip>

#include <cmath>

#include <gtest/gtest.h>

#include "tests/windows/qtprinting.h"
#include "widgets/skinstyler.h"

using zelto::SkinStyler;

namespace {

// Each sRGB channel is turned back into linear light before weighting, because the ratio in
// contrast() is defined on light and not on stored values. The weights add up to 1, so black gives
// 0 and white gives 1.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG contrast ratio, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    const double fA = luminance(a), fB = luminance(b);
    // The 0.05 keeps the divisor above zero: black on white gives 1.05 / 0.05 = 21, equal colours
    // give 1. Taking max and min makes the order of the arguments irrelevant.
    return (std::max(fA, fB) + 0.05) / (std::min(fA, fB) + 0.05);
}

// Reduces a palette to seven colour names in a fixed order, so that two looks compare as plain
// strings. Roles outside the list, such as the tooltip colours, do not count towards a difference.
QString signature(const QPalette& pal)
{
    QStringList y;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
             QPalette::Button, QPalette::ButtonText, QPalette::Highlight})
        y << pal.color(role).name();
    return y.join(' ');
}

// Returns a list and not one name, so that a second tick, or none at all, shows up in the
// comparison.
QStringList checkedItems(const QMenu& menu)
{
    QStringList y;
    for (QAction* item : menu.actions())
        if (item->isChecked())
            y << item->objectName();
    return y;
}

class Skins : public ::testing::Test {
protected:
    // The look belongs to the whole application and would outlast the test, so each test puts the
    // base look back for the next one.
    void TearDown() override { SkinStyler::applyBaseLook(); }
};

} // namespace

TEST_F(Skins, MenuHoldsTwentySixDistinctItemsUntickedAndExclusive)
{
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    const QList<QAction*> yItems = menu.actions();
    // Fatal, because the fixed index 9 used further down needs the full list.
    ASSERT_EQ(yItems.size(), 26);
    QSet<QString> yCaptions, yObjectNames;
    for (QAction* item : yItems) {
        SCOPED_TRACE(item->objectName().toStdString());
        yCaptions.insert(item->text());
        yObjectNames.insert(item->objectName());
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked());
        ASSERT_NE(item->actionGroup(), nullptr);
        EXPECT_EQ(item->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    }
    // A set drops duplicates, so a size of 26 proves that no caption and no object name occurs
    // twice.
    EXPECT_EQ(yCaptions.size(), 26);
    EXPECT_EQ(yObjectNames.size(), 26);
    // The one item whose object name is not its caption.
    EXPECT_EQ(yItems[9]->objectName(), "Office2019Colorful2");
    EXPECT_EQ(yItems[9]->text(), "Office2010Blue");
    EXPECT_TRUE(yCaptions.contains(SkinStyler::defaultSkinName()));
}

TEST_F(Skins, ChoosingAnItemTicksItAloneAndReportsItsName)
{
    QMenu menu;
    QStringList yChosen;
    QList<QAction*> ySenders;
    SkinStyler::fillSkinMenu(&menu, [&](QAction* item, const QString& sName) {
        ySenders << item;
        yChosen << sName;
    });
    QAction* tenth = menu.actions().at(9);
    QAction* last = menu.actions().at(25);

    tenth->trigger();
    EXPECT_EQ(checkedItems(menu), QStringList{"Office2019Colorful2"});
    last->trigger();
    EXPECT_EQ(checkedItems(menu), QStringList{"DevExpressStyle1"});

    // The exact lists also prove one report per trigger: a report for the item that lost its tick
    // would make them longer. The callback gets the caption, while checkedItems() gives object
    // names, hence the two spellings of the same item.
    EXPECT_EQ(yChosen, (QStringList{"Office2010Blue", "DevExpressStyle"}));
    EXPECT_EQ(ySenders, (QList<QAction*>{tenth, last}));
}

TEST_F(Skins, TickingByNameFindsTheCaptionOrLeavesNoneTicked)
{
    struct Case {
        QString sName;
        QStringList yTicked;
    };
    const Case yCases[] = {
        {"Office2010Blue", {"Office2019Colorful2"}}, {"DevExpressStyle", {"DevExpressStyle1"}},
        {"Office2019Colorful", {"Office2019Colorful1"}}, {"NoSuchSkin", {}}, {"", {}},
        {"office2010blue", {}}, // names compare exactly
    };
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sName.toStdString());
        // With an item ticked beforehand, the cases that expect an empty list show that a failed
        // lookup removes the old tick.
        menu.actions().at(3)->setChecked(true); // whatever was ticked before
        SkinStyler::tickSkinItem(&menu, c.sName);
        EXPECT_EQ(checkedItems(menu), c.yTicked);
    }
}

TEST_F(Skins, TickingIgnoresHotkeyMarkersInCaptions)
{
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    // The ampersand is part of text(), so a lookup comparing the raw text would miss this item.
    menu.actions().at(9)->setText("&Office2010Blue");
    EXPECT_EQ(SkinStyler::tickSkinItem(&menu, "Office2010Blue"), menu.actions().at(9));
    EXPECT_EQ(SkinStyler::captionOf(menu.actions().at(9)), "Office2010Blue");
}

TEST_F(Skins, EverySkinGivesTheWholeApplicationAReadableLookOfItsOwn)
{
    QLabel existing("shown before the skin changes");
    existing.show();
    // Asked of the style and not of QApplication::palette(), which may already carry a skin.
    const QString sPlain = signature(QApplication::style()->standardPalette());
    QSet<QString> ySeen;
    QMenu menu;
    // The check sits in the callback, so each trigger below both applies a skin and proves that
    // apply() accepted the item's caption.
    SkinStyler::fillSkinMenu(&menu, [](QAction*, const QString& sName) { EXPECT_TRUE(SkinStyler::apply(sName)); });
    for (QAction* item : menu.actions()) {
        const QString sName = item->text();
        SCOPED_TRACE(sName.toStdString());
        item->trigger();
        EXPECT_EQ(SkinStyler::currentSkin(), sName);
        QApplication::processEvents(); // open windows hear of the change through the event queue

        const QPalette pal = QApplication::palette();
        const QString sSignature = signature(pal);
        EXPECT_NE(sSignature, sPlain);
        EXPECT_FALSE(ySeen.contains(sSignature)) << "looks the same as an earlier skin";
        ySeen.insert(sSignature);
        // A widget that was already open must follow the change, not only those created after it.
        EXPECT_EQ(signature(existing.palette()), sSignature);
        // QToolTip keeps a palette of its own, so the application palette alone would not prove
        // that tooltips follow the skin.
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), pal.color(QPalette::ToolTipBase));

        // 4.5 is the WCAG AA minimum for normal text; selected text is held only to 3, the minimum
        // for large text.
        EXPECT_GE(contrast(pal.color(QPalette::WindowText), pal.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(pal.color(QPalette::Text), pal.color(QPalette::Base)), 4.5);
        EXPECT_GE(contrast(pal.color(QPalette::ButtonText), pal.color(QPalette::Button)), 4.5);
        EXPECT_GE(contrast(pal.color(QPalette::ToolTipText), pal.color(QPalette::ToolTipBase)), 4.5);
        EXPECT_GE(contrast(pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight)), 3.0);
        // Icons take the window-text colour: buttons must sit on the same side of light and dark.
        EXPECT_EQ(pal.color(QPalette::Button).lightness() < 128, pal.color(QPalette::Window).lightness() < 128);
    }
}

TEST_F(Skins, NoSkinOrAnUnknownNameFallsBackToPlainFusion)
{
    struct Case {
        QString sName;
        bool bKnown;
    };
    for (const Case& c : {Case{"", true}, Case{"NoSuchSkin", false}}) {
        SCOPED_TRACE(c.sName.toStdString());
        // Starts from another skin, so that a fallback which merely left the palette alone would
        // fail the comparison below.
        SkinStyler::apply("VisualStudio2013Dark");
        EXPECT_EQ(SkinStyler::apply(c.sName), c.bKnown);
        // The name asked for is recorded even when apply() returns false, so currentSkin() does
        // not tell whether a skin of that name exists.
        EXPECT_EQ(SkinStyler::currentSkin(), c.sName);
        EXPECT_EQ(signature(QApplication::palette()), signature(QApplication::style()->standardPalette()));
    }
}

TEST_F(Skins, BaseLookIsFusionWithTheDefaultSkin)
{
    SkinStyler::apply("Office2007Pink");
    SkinStyler::applyBaseLook();
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(SkinStyler::currentSkin(), "DevExpressStyle");
    const QString sBase = signature(QApplication::palette());
    // Applying the default skin by name must change nothing, which shows that applyBaseLook() set
    // that skin's palette and not just its name.
    SkinStyler::apply("DevExpressStyle");
    EXPECT_EQ(signature(QApplication::palette()), sBase);
}
