#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineView;
class QWebEngineFindTextResult;

// A small find-in-page bar for a web view: text box, next, previous, the count of matches.
// Typing searches as one types; Enter finds the next match, Shift+Enter the previous, Esc closes.
class TFindBar : public QWidget {
    Q_OBJECT
public:
    TFindBar(QWebEngineView* view, QWidget* parent = nullptr);

    // Shows the bar with the focus in its text box, the text selected for typing over.
    void openBar();
    // Hides the bar, clears the highlighting and gives the focus back to the page.
    void closeBar();

    void findNext();
    void findPrevious();

    // From the page's last answer: how many matches, and which one (1-based) is current.
    int matchCount() const { return m_nMatches; }
    int activeMatch() const { return m_nActive; }

    QLineEdit* EdFind = nullptr;
    QToolButton* BPrevious = nullptr;
    QToolButton* BNext = nullptr;
    QLabel* LMatches = nullptr;
    QToolButton* BCloseFind = nullptr;

signals:
    void resultChanged(int nActive, int nMatches);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool bBackward);
    void showResult(const QWebEngineFindTextResult& result);

    QWebEngineView* m_cView;
    int m_nMatches = 0;
    int m_nActive = 0;
};
