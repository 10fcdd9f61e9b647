/*
 * Builds a grid of camera buttons and keeps it in the bottom right corner of its parent. Each
 * arrow or zoom button carries its direction in its connection: pressing emits moveAsked with it,
 * releasing emits moveEnded. The pad filters its parent's events, so that a resize or a show of
 * the parent places it again.
 */
#include "widgets/ptzpad.h"

#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

TPtzPad::TPtzPad(QWidget* parent) : QWidget(parent), m_cPresets(new QMenu(this))
{
    setObjectName(QStringLiteral("PtzPad"));
    setAttribute(Qt::WA_NativeWindow);
    // Without this the native window would make all the parent widgets native as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    // The three numbers inside AddButton are pan, tilt and zoom; the two after it are the grid row
    // and column.
    grid->addWidget(AddButton("BPtzUp", QStringLiteral("▲"), tr("Нагоре"), 0, 1, 0), 0, 1);
    grid->addWidget(AddButton("BPtzLeft", QStringLiteral("◀"), tr("Наляво"), -1, 0, 0), 1, 0);
    grid->addWidget(AddButton("BPtzRight", QStringLiteral("▶"), tr("Надясно"), 1, 0, 0), 1, 2);
    grid->addWidget(AddButton("BPtzDown", QStringLiteral("▼"), tr("Надолу"), 0, -1, 0), 2, 1);
    grid->addWidget(AddButton("BPtzZoomOut", QStringLiteral("−"), tr("Отдалечи"), 0, 0, -1), 0, 0);
    grid->addWidget(AddButton("BPtzZoomIn", QStringLiteral("+"), tr("Приближи"), 0, 0, 1), 0, 2);
    auto* presets = new QToolButton(this);
    presets->setObjectName(QStringLiteral("BPtzPresets"));
    presets->setText(QStringLiteral("☰"));
    presets->setToolTip(tr("Запомнени позиции"));
    presets->setFocusPolicy(Qt::NoFocus);
    presets->setMenu(m_cPresets);
    presets->setPopupMode(QToolButton::InstantPopup);
    grid->addWidget(presets, 2, 2);
    // The parent is used unchecked here and in FollowCorner, so it must not be null.
    parent->installEventFilter(this);
    FollowCorner();
}

QToolButton* TPtzPad::AddButton(
    const char* sName, const QString& sText, const QString& sHint, int nPan, int nTilt, int nZoom)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(sName));
    button->setText(sText);
    button->setToolTip(sHint);
    // The keys stay with the picture: a click here must not take them.
    button->setFocusPolicy(Qt::NoFocus);
    // Sized by the font, so the arrows grow with the screen's scale.
    const int nSide = fontMetrics().height() * 2;
    button->setFixedSize(nSide, nSide);
    // Pressed and released, not clicked, which would come only once the button is let go.
    connect(button, &QToolButton::pressed, this, [this, nPan, nTilt, nZoom] { emit moveAsked(nPan, nTilt, nZoom); });
    connect(button, &QToolButton::released, this, &TPtzPad::moveEnded);
    return button;
}

bool TPtzPad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FollowCorner();
    return QWidget::eventFilter(watched, event);
}

void TPtzPad::FollowCorner()
{
    adjustSize();
    // One line of text is the gap to the edges. In a 640 x 360 parent, a 100 x 90 pad with a gap
    // of 16 goes to 524, 254. A parent too small for it gets the pad at 0, so that its top left
    // buttons stay in view.
    const int nMargin = fontMetrics().height();
    const QSize room = parentWidget()->size();
    move(std::max(0, room.width() - width() - nMargin), std::max(0, room.height() - height() - nMargin));
    raise();
}
