/*
 * Searches the text of a web page from a small bar that starts hidden. Typing, the arrow buttons
 * and Enter all lead to find(), which only starts a search; the counts arrive later through the
 * page's findTextFinished signal and showResult(), which updates the label and emits
 * resultChanged. Closing the bar clears the highlighting but keeps the typed text for the next
 * opening.
 */
#include "windows/help/findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

TFindBar::TFindBar(QWebEngineView* view, QWidget* parent) : QWidget(parent), m_cView(view)
{
    setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);

    EdFind = new QLineEdit(this);
    EdFind->setObjectName(QStringLiteral("EdFind"));
    EdFind->setPlaceholderText(tr("Търсене в страницата"));
    EdFind->setClearButtonEnabled(true);
    EdFind->setMinimumWidth(180);
    EdFind->installEventFilter(this);
    // Each call also appends the button to the row, so the order of the calls is the order on
    // screen.
    auto makeButton = [this, row](const char* sName, const QString& sText, const QString& sHint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(sName));
        button->setText(sText);
        button->setToolTip(sHint);
        button->setAutoRaise(true);
        row->addWidget(button);
        return button;
    };
    row->addWidget(EdFind);
    BPrevious = makeButton("BPrevious", QStringLiteral("▲"), tr("Предишно (Shift+Enter)"));
    BNext = makeButton("BNext", QStringLiteral("▼"), tr("Следващо (Enter)"));
    LMatches = new QLabel(this);
    LMatches->setObjectName(QStringLiteral("LMatches"));
    LMatches->setMinimumWidth(110);
    row->addWidget(LMatches);
    BCloseFind = makeButton("BCloseFind", QStringLiteral("✕"), tr("Затваряне (Esc)"));

    // Every edit starts a forward search; the field's clear button comes through here too, with an
    // empty text.
    connect(EdFind, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(BNext, &QToolButton::clicked, this, &TFindBar::findNext);
    connect(BPrevious, &QToolButton::clicked, this, &TFindBar::findPrevious);
    connect(BCloseFind, &QToolButton::clicked, this, &TFindBar::closeBar);
    // Tied to the page the view has at this moment; results of a page set on the view later would
    // not arrive here.
    connect(m_cView->page(), &QWebEnginePage::findTextFinished, this, &TFindBar::showResult);
    hide();
}

void TFindBar::openBar()
{
    show();
    EdFind->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it at once.
    EdFind->selectAll();
    // Closing removed the highlighting, so text kept from last time is searched again.
    if (!EdFind->text().isEmpty())
        find(false);
}

void TFindBar::closeBar()
{
    hide();
    m_cView->findText(QString()); // an empty text clears the highlighting
    m_nMatches = m_nActive = 0;
    LMatches->clear();
    m_cView->setFocus(Qt::OtherFocusReason);
}

void TFindBar::findNext()
{
    find(false);
}

void TFindBar::findPrevious()
{
    find(true);
}

void TFindBar::find(bool bBackward)
{
    const QString sText = EdFind->text();
    if (sText.isEmpty()) {
        m_cView->findText(QString());
        m_nMatches = m_nActive = 0;
        LMatches->clear();
        // Emitted here because showResult() ignores any answer that arrives while the field is
        // empty.
        emit resultChanged(0, 0);
        return;
    }
    // Searching for the same text again moves to the next or previous match, which is how the
    // arrows and Enter step through the page.
    m_cView->findText(sText, bBackward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void TFindBar::showResult(const QWebEngineFindTextResult& result)
{
    // This also drops a late answer to an earlier search if the field has been emptied meanwhile.
    if (EdFind->text().isEmpty())
        return; // the answer to clearing the highlighting
    m_nMatches = result.numberOfMatches();
    m_nActive = result.activeMatch();
    // The third of twelve matches reads "3 от 12".
    LMatches->setText(m_nMatches == 0 ? tr("Няма съвпадения") : tr("%1 от %2").arg(m_nActive).arg(m_nMatches));
    emit resultChanged(m_nActive, m_nMatches);
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            // Consumed, so Escape closes only the bar and does not reach the window around it.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns the search backward; Return and the keypad's Enter behave alike.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
