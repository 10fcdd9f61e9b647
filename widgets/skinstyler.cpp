/*
 * Gives the application a look made of the Fusion style and a palette worked out from a table of
 * named skins. applyBaseLook sets the style and the default skin; apply then changes the palette
 * alone and remembers the name. The menu methods work from the same table: fillSkinMenu adds an
 * item for each skin and reports a choice to its callback without applying it, and tickSkinItem
 * marks the item of a given name. Names tie these together, so a caption must equal the name that
 * apply looks up.
 */
#include "widgets/skinstyler.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColor>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <array>

namespace zelto {

namespace {

// The colours a skin chooses; everything else in the palette is derived from them.
struct SkinLook {
    const char* sName;     // caption and stored value
    const char* sItemName; // object name of its menu item
    // The colours are written as 0xRRGGBB without alpha; QColor's constructor from QRgb ignores
    // alpha and makes them opaque. The rows of kSkins are filled by position, so the order of
    // these fields must not change without them.
    QRgb window;
    QRgb windowText;
    QRgb base;
    QRgb text;
    QRgb button;
    QRgb buttonText;
    QRgb highlight;
    QRgb highlightedText;
};

// Menu order. Dark skins give fields a base lighter than the window: Fusion draws their frames in a
// darkened window colour, which would vanish on a darker base.
// The tenth item keeps the object name it has always had, although it applies "Office2010Blue".
constexpr std::array<SkinLook, 26> kSkins{{
    {"Office2019White", "Office2019White1", 0xffffff, 0x262626, 0xffffff, 0x262626, 0xf3f3f3, 0x262626, 0x2b579a,
        0xffffff},
    {"Office2019Colorful", "Office2019Colorful1", 0xf3f3f3, 0x262626, 0xffffff, 0x262626, 0xe1e7f0, 0x1e3f73, 0x185abd,
        0xffffff},
    {"Office2019Black", "Office2019Black1", 0x262626, 0xf0f0f0, 0x363636, 0xf0f0f0, 0x363636, 0xf0f0f0, 0x4a89dc,
        0xffffff},
    {"Office2019DarkGray", "Office2019DarkGray1", 0x444444, 0xf0f0f0, 0x575757, 0xf0f0f0, 0x525252, 0xf0f0f0, 0x5b9bd5,
        0x101010},
    {"Office2016Colorful", "Office2016Colorful1", 0xe8e8e8, 0x222222, 0xffffff, 0x222222, 0xdadada, 0x222222, 0x2b579a,
        0xffffff},
    {"Office2016Dark", "Office2016Dark1", 0x3c3c3c, 0xe6e6e6, 0x4d4d4d, 0xe6e6e6, 0x4a4a4a, 0xe6e6e6, 0x3a6fb8,
        0xffffff},
    {"Office2013DarkGray", "Office2013DarkGray1", 0xd5d5d5, 0x262626, 0xffffff, 0x262626, 0xc6c6c6, 0x262626, 0x0072c6,
        0xffffff},
    {"Office2013White", "Office2013White1", 0xfdfdfd, 0x444444, 0xffffff, 0x444444, 0xf7f7f7, 0x444444, 0x0067b8,
        0xffffff},
    {"Office2013LightGray", "Office2013LightGray1", 0xf1f1f1, 0x444444, 0xffffff, 0x444444, 0xe6e6e6, 0x444444,
        0x0072c6, 0xffffff},
    {"Office2010Blue", "Office2019Colorful2", 0xd5e2f1, 0x1e395b, 0xffffff, 0x1e395b, 0xe4ecf7, 0x1e395b, 0xffd35c,
        0x1e395b},
    {"Office2010Black", "Office2010Black1", 0x4b4b4b, 0xf0f0f0, 0xffffff, 0x1a1a1a, 0x6a6a6a, 0xf0f0f0, 0xffd35c,
        0x1a1a1a},
    {"Office2010Silver", "Office2010Silver1", 0xe9edf1, 0x3b3b3b, 0xffffff, 0x3b3b3b, 0xf2f4f7, 0x3b3b3b, 0xfde28a,
        0x3b3b3b},
    {"Office2007Black", "Office2007Black1", 0x535353, 0xffffff, 0xffffff, 0x000000, 0x6f6f6f, 0xffffff, 0xffbd69,
        0x000000},
    {"Office2007Blue", "Office2007Blue1", 0xbfdbff, 0x15428b, 0xffffff, 0x15428b, 0xd7e7fc, 0x15428b, 0xffbd69,
        0x15428b},
    {"Office2007Green", "Office2007Green1", 0xd4e6d0, 0x1e4a1e, 0xffffff, 0x1e4a1e, 0xe5f0e2, 0x1e4a1e, 0xffc66e,
        0x1e4a1e},
    {"Office2007Pink", "Office2007Pink1", 0xf5d5e5, 0x5a2344, 0xffffff, 0x5a2344, 0xfae6ef, 0x5a2344, 0xc2417d,
        0xffffff},
    {"Office2007Silver", "Office2007Silver1", 0xe1e4ea, 0x3b3b3b, 0xffffff, 0x3b3b3b, 0xeef0f4, 0x3b3b3b, 0xffb75c,
        0x202020},
    {"VisualStudio2013Blue", "VisualStudio2013Blue1", 0x293955, 0xffffff, 0xffffff, 0x1e1e1e, 0x3e5277, 0xffffff,
        0xfff29d, 0x1e1e1e},
    {"VisualStudio2013Dark", "VisualStudio2013Dark1", 0x2d2d30, 0xf1f1f1, 0x3c3c40, 0xf1f1f1, 0x3f3f46, 0xf1f1f1,
        0x007acc, 0xffffff},
    {"VisualStudio2013Light", "VisualStudio2013Light1", 0xeeeef2, 0x1e1e1e, 0xffffff, 0x1e1e1e, 0xe7e8ec, 0x1e1e1e,
        0x007acc, 0xffffff},
    {"VS2010", "VS20101", 0x2b3c59, 0xffffff, 0xffffff, 0x000000, 0x3b5078, 0xffffff, 0xe5c365, 0x000000},
    {"Blue", "Blue1", 0xc2d8f2, 0x10243e, 0xffffff, 0x000000, 0xdbe8f8, 0x10243e, 0x316ac5, 0xffffff},
    {"Basic", "Basic1", 0xf0f0f0, 0x000000, 0xffffff, 0x000000, 0xe1e1e1, 0x000000, 0x0078d7, 0xffffff},
    {"McSkin", "McSkin1", 0xececec, 0x1d1d1d, 0xffffff, 0x1d1d1d, 0xfafafa, 0x1d1d1d, 0x3875d7, 0xffffff},
    // Teal and gold: the look this program gives the name.
    {"MoneyTwins", "MoneyTwins1", 0xd3ecec, 0x103c3c, 0xffffff, 0x103c3c, 0xe3f4f4, 0x103c3c, 0x1f8a70, 0xffffff},
    {"DevExpressStyle", "DevExpressStyle1", 0xf4f4f4, 0x202020, 0xffffff, 0x202020, 0xfbfbfb, 0x202020, 0x3d7fc1,
        0xffffff},
}};

// The name last given to apply, even one that no skin has; empty until the first call.
QString g_sCurrentSkin; // UI thread only, like every widget

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// and is not to be freed; an empty or unknown name gives null.
const SkinLook* findLook(const QString& sName)
{
    for (const SkinLook& look : kSkins) {
        if (sName == QLatin1String(look.sName))
            return &look;
    }
    return nullptr;
}

// Blends each channel in a straight line: weight 0 gives a, 1 gives b. Black with 0.45 of white
// becomes a grey of about 115 out of 255. The result is opaque.
QColor mix(const QColor& a, const QColor& b, double fWeightOfB)
{
    const double fA = 1.0 - fWeightOfB;
    return QColor::fromRgbF(static_cast<float>(a.redF() * fA + b.redF() * fWeightOfB),
        static_cast<float>(a.greenF() * fA + b.greenF() * fWeightOfB),
        static_cast<float>(a.blueF() * fA + b.blueF() * fWeightOfB));
}

// Lightness is the mean of the largest and smallest channel, from 0 to 255. For 0x293955 that is
// (85 + 41) / 2 = 63, so dark.
bool isDark(const QColor& c)
{
    return c.lightness() < 128;
}

QPalette paletteOf(const SkinLook& look)
{
    const QColor window(look.window), windowText(look.windowText);
    const QColor base(look.base), text(look.text);
    const QColor button(look.button), buttonText(look.buttonText);
    const QColor highlight(look.highlight), highlightedText(look.highlightedText);

    // Bevels, shadows and the rest follow the button and window colours.
    QPalette pal(button, window);
    // Without a group, setColor sets the active, inactive and disabled colours at once. The
    // Disabled lines further down must therefore stay after these, or they would be overwritten.
    pal.setColor(QPalette::WindowText, windowText);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, mix(base, window, 0.5));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, buttonText);
    pal.setColor(QPalette::Highlight, highlight);
    pal.setColor(QPalette::HighlightedText, highlightedText);
    pal.setColor(QPalette::ToolTipBase, base);
    pal.setColor(QPalette::ToolTipText, text);
    // Nearer to the text than the disabled colour is, 0.45 against 0.55 of the base, so a hint
    // stays a little stronger than disabled text. TEmptyViewHint draws with this role.
    pal.setColor(QPalette::PlaceholderText, mix(text, base, 0.45));
    // Judged by the window, while the links below are judged by the base, because a skin may mix
    // the two. "Office2010Black" has a dark window and white fields: it gets the light red here
    // but the dark link colours.
    pal.setColor(QPalette::BrightText, isDark(window) ? QColor(0xff8080) : QColor(0xc00000));
    const bool bDarkBase = isDark(base);
    pal.setColor(QPalette::Link, bDarkBase ? QColor(0x6cb4ff) : QColor(0x0050b0));
    pal.setColor(QPalette::LinkVisited, bDarkBase ? QColor(0xc08cff) : QColor(0x6a2c9a));

    // Disabled controls fade their text towards the background they sit on.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, mix(windowText, window, 0.55));
    pal.setColor(QPalette::Disabled, QPalette::Text, mix(text, base, 0.55));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, mix(buttonText, button, 0.55));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, mix(highlight, window, 0.6));
    // A disabled field is filled with the window's colour, so it no longer stands out as a place
    // to type.
    pal.setColor(QPalette::Disabled, QPalette::Base, window);
    return pal;
}

// The palette of the style in use, with no skin's colours. It is what apply falls back on for an
// empty or unknown name.
QPalette plainPalette()
{
    return QApplication::style()->standardPalette();
}

void setApplicationPalette(const QPalette& pal)
{
    QApplication::setPalette(pal);
    // Tooltips keep a palette of their own.
    QToolTip::setPalette(pal);
}

} // namespace

QString SkinStyler::defaultSkinName()
{
    return QStringLiteral("DevExpressStyle");
}

void SkinStyler::applyBaseLook()
{
    // QApplication takes ownership of the style. This call also resets the skin to the default, so
    // a skin the user has chosen must be applied after it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    apply(defaultSkinName());
}

bool SkinStyler::apply(const QString& sName)
{
    // Stored before the lookup, so currentSkin() returns an unknown name as it was given.
    g_sCurrentSkin = sName;
    const SkinLook* look = findLook(sName);
    setApplicationPalette(look ? paletteOf(*look) : plainPalette());
    // An empty name is a valid request for the plain palette and returns true. An unknown one gets
    // the same palette but returns false, so the caller can tell them apart.
    return look != nullptr || sName.isEmpty();
}

QString SkinStyler::currentSkin()
{
    return g_sCurrentSkin;
}

void SkinStyler::fillSkinMenu(QMenu* pMenu, SkinChosen onChosen)
{
    // The menu owns the group, and the group keeps a single skin ticked when the user clicks.
    auto* group = new QActionGroup(pMenu);
    group->setObjectName(QStringLiteral("SkinGroup"));
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const SkinLook& look : kSkins) {
        QAction* item = pMenu->addAction(QString::fromLatin1(look.sName));
        item->setObjectName(QString::fromLatin1(look.sItemName));
        item->setCheckable(true);
        group->addAction(item);
        // The signal is triggered, not toggled, so the ticks that tickSkinItem sets do not call
        // back as if the user had chosen. Each connection keeps its own copy of onChosen, which
        // may be empty. It is handed the caption rather than the object name, since the two
        // disagree for the tenth item.
        QObject::connect(item, &QAction::triggered, item, [item, onChosen] {
            if (onChosen)
                onChosen(item, captionOf(item));
        });
    }
}

QAction* SkinStyler::tickSkinItem(QMenu* pMenu, const QString& sName)
{
    const QList<QAction*> yItems = pMenu->actions();
    // Clearing first matters when no item matches: the group alone would leave the old skin
    // ticked. It unticks the menu's other checkable items too, not just the skins.
    for (QAction* item : yItems)
        item->setChecked(false);
    for (QAction* item : yItems) {
        // Plain commands and separators are passed over, even if their text is the same.
        if (item->isCheckable() && captionOf(item) == sName) {
            item->setChecked(true);
            return item;
        }
    }
    return nullptr;
}

QString SkinStyler::captionOf(const QAction* pItem)
{
    // A mnemonic mark in the text, as in "&Blue", would otherwise keep the caption from matching
    // the skin's name. No skin name contains "&", so nothing else is lost, and the item's own text
    // stays as it is.
    return pItem->text().remove(QLatin1Char('&'));
}

} // namespace zelto
