#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <cstdint>

#include "windows/frmaboutmainform.h"

// The About box: title, version, author, and the maker's mail and web links.
// Created for one showing (execute()), modal, destroyed when it closes.
class TFrmAboutMain : public QDialog, private TFrmAboutMainForm {
    Q_OBJECT
public:
    explicit TFrmAboutMain(QWidget* owner = nullptr);
    ~TFrmAboutMain() override;

    // Creates the box owned by owner, shows it modally and destroys it.
    static void execute(QWidget* owner);

    // Language of the texts: 0 English, 1 Bulgarian, anything else leaves them empty.
    std::int32_t LANG = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int nResult) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The version this build carries ("3.0.0.0"), blanks trimmed.
    static QString productVersion();
    // What a click on each link hands to QDesktopServices::openUrl.
    QUrl mailUrl() const;
    QUrl webUrl() const;

    void FormShow();
    void BOKClick();
    void LEmailClick();
    void LEmailMouseEnter();
    void LEmailMouseLeave();
    void LURLClick();
    void LURLMouseEnter();
    void LURLMouseLeave();

    void buildLayout();
    QLabel* addLabel(const char* sName, int nTop, int nHeight, int nPixelSize);
    void showHandCursor();
    void restoreCursor();

    bool m_bHandCursor = false; // our override cursor is on the application's stack
};
