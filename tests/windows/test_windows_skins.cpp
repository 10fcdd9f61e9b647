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

// The skin menu as the program has always had it: item object name, caption.
const std::pair<const char*, const char*> kMenu[] = {
    {"Office2019White1", "Office2019White"},       {"Office2019Colorful1", "Office2019Colorful"},
    {"Office2019Black1", "Office2019Black"},       {"Office2019DarkGray1", "Office2019DarkGray"},
    {"Office2016Colorful1", "Office2016Colorful"}, {"Office2016Dark1", "Office2016Dark"},
    {"Office2013DarkGray1", "Office2013DarkGray"}, {"Office2013White1", "Office2013White"},
    {"Office2013LightGray1", "Office2013LightGray"}, {"Office2019Colorful2", "Office2010Blue"},
    {"Office2010Black1", "Office2010Black"},       {"Office2010Silver1", "Office2010Silver"},
    {"Office2007Black1", "Office2007Black"},       {"Office2007Blue1", "Office2007Blue"},
    {"Office2007Green1", "Office2007Green"},       {"Office2007Pink1", "Office2007Pink"},
    {"Office2007Silver1", "Office2007Silver"},     {"VisualStudio2013Blue1", "VisualStudio2013Blue"},
    {"VisualStudio2013Dark1", "VisualStudio2013Dark"}, {"VisualStudio2013Light1", "VisualStudio2013Light"},
    {"VS20101", "VS2010"},                         {"Blue1", "Blue"},
    {"Basic1", "Basic"},                           {"McSkin1", "McSkin"},
    {"MoneyTwins1", "MoneyTwins"},                 {"DevExpressStyle1", "DevExpressStyle"},
};

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG contrast ratio, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    const double fA = luminance(a), fB = luminance(b);
    return (std::max(fA, fB) + 0.05) / (std::min(fA, fB) + 0.05);
}

QString signature(const QPalette& pal)
{
    QStringList y;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight})
        y << pal.color(role).name();
    return y.join(' ');
}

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
    void TearDown() override { SkinStyler::applyBaseLook(); }
};

} // namespace

TEST_F(Skins, MenuHoldsTheTwentySixItemsInOrderUntickedAndExclusive)
{
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    const QList<QAction*> yItems = menu.actions();
    ASSERT_EQ(yItems.size(), 26);
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(yItems[i]->objectName(), kMenu[i].first);
        EXPECT_EQ(yItems[i]->text(), kMenu[i].second);
        EXPECT_EQ(SkinStyler::skinNames().at(i), kMenu[i].second);
        EXPECT_EQ(SkinStyler::menuItemNames().at(i), kMenu[i].first);
        EXPECT_TRUE(yItems[i]->isCheckable());
        EXPECT_FALSE(yItems[i]->isChecked());
        ASSERT_NE(yItems[i]->actionGroup(), nullptr);
        EXPECT_EQ(yItems[i]->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    }
    EXPECT_EQ(yItems[9]->text(), "Office2010Blue");
    EXPECT_EQ(SkinStyler::defaultSkinName(), "DevExpressStyle");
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
        {"Office2010Blue", {"Office2019Colorful2"}},
        {"DevExpressStyle", {"DevExpressStyle1"}},
        {"Office2019Colorful", {"Office2019Colorful1"}},
        {"NoSuchSkin", {}},
        {"", {}},
        {"office2010blue", {}}, // names compare exactly
    };
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sName.toStdString());
        menu.actions().at(3)->setChecked(true); // whatever was ticked before
        SkinStyler::tickSkinItem(&menu, c.sName);
        EXPECT_EQ(checkedItems(menu), c.yTicked);
    }
}

TEST_F(Skins, TickingIgnoresHotkeyMarkersInCaptions)
{
    QMenu menu;
    SkinStyler::fillSkinMenu(&menu, nullptr);
    menu.actions().at(9)->setText("&Office2010Blue");
    EXPECT_EQ(SkinStyler::tickSkinItem(&menu, "Office2010Blue"), menu.actions().at(9));
    EXPECT_EQ(SkinStyler::captionOf(menu.actions().at(9)), "Office2010Blue");
}

TEST_F(Skins, EverySkinGivesTheWholeApplicationAReadableLookOfItsOwn)
{
    QLabel existing("shown before the skin changes");
    existing.show();
    const QString sPlain = signature(QApplication::style()->standardPalette());
    QSet<QString> ySeen;
    for (const QString& sName : SkinStyler::skinNames()) {
        SCOPED_TRACE(sName.toStdString());
        EXPECT_TRUE(SkinStyler::apply(sName));
        EXPECT_EQ(SkinStyler::currentSkin(), sName);
        QApplication::processEvents(); // open windows hear of the change through the event queue

        const QPalette pal = QApplication::palette();
        const QString sSignature = signature(pal);
        EXPECT_NE(sSignature, sPlain);
        EXPECT_FALSE(ySeen.contains(sSignature)) << "looks the same as an earlier skin";
        ySeen.insert(sSignature);
        EXPECT_EQ(signature(existing.palette()), sSignature);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), pal.color(QPalette::ToolTipBase));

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
        SkinStyler::apply("VisualStudio2013Dark");
        EXPECT_EQ(SkinStyler::apply(c.sName), c.bKnown);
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
    SkinStyler::apply("DevExpressStyle");
    EXPECT_EQ(signature(QApplication::palette()), sBase);
}
