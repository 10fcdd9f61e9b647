/*
 * Shows a modal box of fixed size with centred labels, two of which act as links. The constructor
 * builds the widgets and sets the two link texts; the other texts are filled in at each show from
 * LANG, so LANG must be set before the box is shown. An event filter on the link labels turns
 * hovering into a hand cursor and a left click into a URL for the desktop to open. That cursor is
 * an application-wide override, so a flag pairs each push with one pop, even when the box closes
 * under the pointer.
 */
#include "windows/frmaboutmain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "settings/logcategories.h"
#include "widgets/screenfit.h"

namespace {

// The maker's contact details, as the About box shows them.
const char* const kAuthorLatin = "Tavo Software";
const char* const kAuthorCyrillic = "Таво Софтуер";
const char* const kMakerEmail = "zelto@tavo-software.example";
const char* const kMakerUrl = "https://www.tavo-software.example/zelto";

// Marked for translation here because tr() later receives a variable, from which the extraction
// tool cannot read the text.
const char* const kEmailPrefix = QT_TRANSLATE_NOOP("TFrmAboutMain", "E-mail: ");
const char* const kMailSubject = "Question about Morra";

constexpr int kClientWidth = 512;
constexpr int kClientHeight = 223;
constexpr int kSpacerHeight = 13;
constexpr int kLineHeight = 19;

QFont tahoma(int nPixelSize, bool bBold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(nPixelSize);
    font.setBold(bBold);
    return font;
}

} // namespace

TFrmAboutMain::TFrmAboutMain(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmAboutMain"));
    setModal(true);
    setFont(tahoma(11));
    setFixedSize(kClientWidth, kClientHeight);
    new TScreenFit(this, TScreenFit::EAnchor::Owner);
    buildLayout();
}

TFrmAboutMain::~TFrmAboutMain()
{
    restoreCursor();
}

void TFrmAboutMain::execute(QWidget* owner)
{
    TFrmAboutMain dialog(owner);
    dialog.exec();
}

// A size of 0 keeps the font inherited from the dialog. The label spans the full client width, so
// a link reacts to the pointer beside its text as well as on it.
QLabel* TFrmAboutMain::addLabel(const char* sName, int nTop, int nHeight, int nPixelSize)
{
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(sName));
    label->setGeometry(0, nTop, kClientWidth, nHeight);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (nPixelSize > 0)
        label->setFont(tahoma(nPixelSize));
    return label;
}

void TFrmAboutMain::buildLayout()
{
    // Stacked from the top in the box's fixed order; the web address sits on the bottom edge.
    int nTop = 0;
    // Captures nTop by reference, so the order of the calls is the layout. The title takes 0 to
    // 35, a spacer ends at 48, the version at 67, and the last spacer at 144. The button (150 to
    // 185) then fits above the web address, which starts at 223 - 19 = 204.
    auto stack = [&](const char* sName, int nHeight, int nPixelSize) {
        QLabel* label = addLabel(sName, nTop, nHeight, nPixelSize);
        nTop += nHeight;
        return label;
    };
    LTitle = stack("LTitle", 35, 0);
    LTitle->setFont(tahoma(29, true));
    Label1 = stack("Label1", kSpacerHeight, 0);
    LVersion = stack("LVersion", kLineHeight, 16);
    Label2 = stack("Label2", kSpacerHeight, 0);
    LAuthor = stack("LAuthor", kLineHeight, 16);
    Label3 = stack("Label3", kSpacerHeight, 0);
    LEmail = stack("LEmail", kLineHeight, 16);
    Label5 = stack("Label5", kSpacerHeight, 0);
    LURL = addLabel("LURL", kClientHeight - kLineHeight, kLineHeight, 16);

    LEmail->setText(tr(kEmailPrefix) + QLatin1String(kMakerEmail));
    LURL->setText(QLatin1String(kMakerUrl));
    // QLabel has no clicked signal, so eventFilter() supplies the link behaviour.
    for (QLabel* link : {LEmail, LURL})
        link->installEventFilter(this);

    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setGeometry(190, 150, 131, 35);
    BOK->setFont(tahoma(16, true));
    connect(BOK, &QPushButton::clicked, this, &TFrmAboutMain::BOKClick);
}

QString TFrmAboutMain::productVersion()
{
    return QStringLiteral(ZELTO_VERSION).trimmed();
}

// Runs at the show because a caller can set LANG only after construction. An unknown LANG clears
// the caption, version and author; the product title and both links stay. The author names are
// UTF-8 bytes, hence fromUtf8: a Latin-1 reading would garble the Cyrillic one.
void TFrmAboutMain::FormShow()
{
    const QString sVersion = productVersion();
    switch (LANG) {
    case 0:
        setWindowTitle(tr("About"));
        LVersion->setText(tr("Version ") + sVersion);
        LAuthor->setText(tr("Author ") + QString::fromUtf8(kAuthorLatin));
        break;
    case 1:
        setWindowTitle(tr("Относно"));
        LVersion->setText(tr("Версия ") + sVersion);
        LAuthor->setText(tr("Автор ") + QString::fromUtf8(kAuthorCyrillic));
        break;
    default:
        setWindowTitle(QString());
        LVersion->clear();
        LAuthor->clear();
        break;
    }
    LTitle->setText(QGuiApplication::applicationDisplayName());
}

void TFrmAboutMain::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmAboutMain::BOKClick()
{
    accept();
}

// Recovers the address by cutting off as many characters as the translated prefix has, 8 for
// "E-mail: ". The prefix must therefore translate as it did in buildLayout(). QUrl's tolerant
// parsing accepts the spaces in the subject.
QUrl TFrmAboutMain::mailUrl() const
{
    const QString sAddress = LEmail->text().mid(tr(kEmailPrefix).size());
    return QUrl(QStringLiteral("MailTo:") + sAddress + QStringLiteral("?subject=") + QLatin1String(kMailSubject));
}

QUrl TFrmAboutMain::webUrl() const
{
    return QUrl::fromUserInput(LURL->text());
}

namespace {

// The desktop may have no mail program or browser for it; the click then does nothing, the log says why.
void openOnDesktop(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        qCWarning(zelto::lcApp).noquote() << "the desktop did not open" << url.toString();
}

} // namespace

void TFrmAboutMain::LEmailClick()
{
    openOnDesktop(mailUrl());
}

void TFrmAboutMain::LURLClick()
{
    openOnDesktop(webUrl());
}

void TFrmAboutMain::LEmailMouseEnter()
{
    showHandCursor();
}

void TFrmAboutMain::LEmailMouseLeave()
{
    restoreCursor();
}

void TFrmAboutMain::LURLMouseEnter()
{
    showHandCursor();
}

void TFrmAboutMain::LURLMouseLeave()
{
    restoreCursor();
}

// Override cursors form a stack, so a second push without the flag would need a second pop.
void TFrmAboutMain::showHandCursor()
{
    if (m_bHandCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    m_bHandCursor = true;
}

// Does nothing unless this box pushed a cursor; otherwise it would pop one set elsewhere in the
// application. This lets Leave, done() and the destructor all call it in turn.
void TFrmAboutMain::restoreCursor()
{
    if (!m_bHandCursor)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_bHandCursor = false;
}

void TFrmAboutMain::done(int nResult)
{
    // Closing while the pointer rests on a link must not leave the whole application with a hand.
    restoreCursor();
    QDialog::done(nResult);
}

// A left release on a link is consumed here; hover events and other buttons still go on to the
// base class.
bool TFrmAboutMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool bEmail = watched == LEmail;
    if (!bEmail && watched != LURL)
        return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Enter:
        bEmail ? LEmailMouseEnter() : LURLMouseEnter();
        break;
    case QEvent::Leave:
        bEmail ? LEmailMouseLeave() : LURLMouseLeave();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            bEmail ? LEmailClick() : LURLClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
