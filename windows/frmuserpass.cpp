/*
 * Prompts for a user name and password in a frameless modal dialog. The constructor builds the
 * fields and masks the password. A caller may then use ShowRefusalOf() to prefill the name and
 * show the refusal notice, which has to come before exec() for the focus to land on the password.
 * Each show masks the password again and focuses the first empty field. The dialog ends through
 * done() with mrOk or mrCancel, and the typed texts stay readable until it is destroyed.
 */
#include "windows/frmuserpass.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "settings/urluserinfo.h"
#include "widgets/iconlists.h"
#include "widgets/passwordmaskstyle.h"
#include "widgets/screenfit.h"

namespace {

constexpr int kClientWidth = 368;
constexpr int kClientHeight = 140;
constexpr int kFieldLeft = 70;
constexpr int kFieldWidth = 273;
constexpr int kFieldHeight = 21;
constexpr int kLabelLeft = 8;
constexpr int kNoticeTop = 77;

// The two pictures of the reveal button.
zelto::SvgIconList& revealIcons()
{
    // Drawn in the field's text colour: the button sits on the field, not on the window.
    static zelto::SvgIconList list(16, {QStringLiteral("reveal"), QStringLiteral("conceal")}, 1.0, QPalette::Text);
    // Built at the first call and shared by later prompts. Callers rely on the order of the names:
    // 0 is reveal, 1 is conceal.
    return list;
}

} // namespace

TFrmUserPass::TFrmUserPass(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmUserPass"));
    setWindowTitle(QStringLiteral("FrmUserPass"));
    setModal(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    new TScreenFit(this, TScreenFit::EAnchor::Owner);
    // Must come before makePasswordField(), which uses the password field and the reveal action
    // created here.
    buildLayout();
    makePasswordField();
}

void TFrmUserPass::buildLayout()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    auto addField = [this](const char* sName, int nTop) {
        auto* edit = new QLineEdit(Panel1);
        edit->setObjectName(QLatin1String(sName));
        edit->setGeometry(kFieldLeft, nTop, kFieldWidth, kFieldHeight);
        return edit;
    };
    auto addLabel = [this](const char* sName, const QString& sText, QLineEdit* buddy) {
        auto* label = new QLabel(sText, Panel1);
        label->setObjectName(QLatin1String(sName));
        // Takes its height position from the field, so the field must exist first. The width is 70
        // - 8 - 4 = 58, which leaves a gap of 4 pixels before the field.
        label->setGeometry(kLabelLeft, buddy->y(), kFieldLeft - kLabelLeft - 4, kFieldHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(buddy);
        return label;
    };
    auto addButton = [this](const char* sName, const QString& sText, int nLeft) {
        auto* button = new QPushButton(sText, Panel1);
        button->setObjectName(QLatin1String(sName));
        button->setGeometry(nLeft, 99, 97, 25);
        // Neither button answers Enter: the user clicks or tabs to them.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    };

    EdSSHUser = addField("EdSSHUser", 26);
    EdSSHPass = addField("EdSSHPass", 53);
    // Masked with "*" whatever the style's own mask character is.
    auto* maskStyle = new TPasswordMaskStyle;
    // setStyle() does not take ownership, so the field is made the parent and the style is deleted
    // with it.
    maskStyle->setParent(EdSSHPass);
    EdSSHPass->setStyle(maskStyle);
    LSSHUser = addLabel("LSSHUser", tr("User:"), EdSSHUser);
    LSSHPass = addLabel("LSSHPass", tr("Password:"), EdSSHPass);
    LRefused = new QLabel(tr("Отказан достъп"), Panel1);
    LRefused->setObjectName(QStringLiteral("LRefused"));
    LRefused->setGeometry(kFieldLeft, kNoticeTop, kFieldWidth, kFieldHeight);
    LRefused->setStyleSheet(QStringLiteral("QLabel { color: #d00000; font-weight: bold; }"));
    // Without an explicit hide the notice would appear together with the dialog, even when no
    // login was refused.
    LRefused->hide();
    BOK = addButton("BOK", tr("OK"), 16);
    // Its right edge, 246 + 97 = 343, lines up with that of the fields, 70 + 273.
    BCancel = addButton("BCancel", tr("Cancel"), 246);
    connect(BOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ARevealPass = EdSSHPass->addAction(revealIcons().icon(0), QLineEdit::TrailingPosition);
    ARevealPass->setObjectName(QStringLiteral("ARevealPass"));
    ARevealPass->setCheckable(true);
    connect(ARevealPass, &QAction::toggled, this, &TFrmUserPass::setPasswordRevealed);
}

// An address without a login leaves the prompt as it was. Otherwise the name is decoded, so
// "ann%40home" is offered as "ann@home", and the emptied password field gets the focus at the show
// if the name is not blank.
void TFrmUserPass::ShowRefusalOf(const QString& sUrl)
{
    const zelto::UrlUserInfo address(sUrl);
    if (!address.hasUserInfo())
        return;
    // The address carries the name percent-encoded.
    EdSSHUser->setText(QUrl::fromPercentEncoding(address.user().toUtf8()));
    EdSSHPass->clear();
    LRefused->show();
}

void TFrmUserPass::makePasswordField()
{
    ARevealPass->setChecked(false);
    // Needed as well as setChecked(): toggled is emitted only on a change, so an action that is
    // already unchecked would not set the echo mode.
    setPasswordRevealed(false);
}

void TFrmUserPass::setPasswordRevealed(bool bRevealed)
{
    EdSSHPass->setEchoMode(bRevealed ? QLineEdit::Normal : QLineEdit::Password);
    // The picture shows what the next click will do, not the current state.
    ARevealPass->setIcon(revealIcons().icon(bRevealed ? 1 : 0));
}

// Trimming serves only the test, so a field of blanks counts as empty but keeps its text. With
// both fields filled the focus is left alone.
void TFrmUserPass::focusFirstEmptyField()
{
    if (EdSSHUser->text().trimmed().isEmpty())
        EdSSHUser->setFocus();
    else if (EdSSHPass->text().trimmed().isEmpty())
        EdSSHPass->setFocus();
}

void TFrmUserPass::FormShow()
{
    makePasswordField();
    focusFirstEmptyField();
}

void TFrmUserPass::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// QDialog's own reject() would end with 0, which is neither mrOk nor mrCancel. Its close handling
// comes through here too, so closing the window yields 2, the same as the Cancel button.
void TFrmUserPass::reject()
{
    done(mrCancel);
}

void TFrmUserPass::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the dialog with a result the caller takes for OK; it does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
