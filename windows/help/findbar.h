#pragma once

#include <QWidget>

#include "windows/help/findbarform.h"

class QWebEngineView;
class QWebEngineFindTextResult;

// A small find-in-page bar for a web view: text box, next, previous, the count of matches.
// Typing searches as one types; Enter finds the next match, Shift+Enter the previous, Esc closes.
class TFindBar : public QWidget, private TFindBarForm {
    Q_OBJECT
public:
    TFindBar(QWebEngineView* view, QWidget* parent = nullptr);

    // Shows the bar with the focus in its text box, the text selected for typing over.
    void openBar();
    // Hides the bar, clears the highlighting and gives the focus back to the page.
    void closeBar();

    // From the page's last answer: how many matches.
    int matchCount() const { return m_nMatches; }

signals:
    void resultChanged(int nActive, int nMatches);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findNext();
    void findPrevious();
    void find(bool bBackward);
    void showResult(const QWebEngineFindTextResult& result);
    // Which match (1-based) the page's last answer made current.
    int activeMatch() const { return m_nActive; }

    QWebEngineView* m_cView;
    int m_nMatches = 0;
    int m_nActive = 0;
};
