#pragma once

#include <QDialog>

#include "catalogue/camerarecord.h"
#include "catalogue/ui/gridmarks.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TCameraGrid;
class TCameraGridDelegate;
class TToggleGroup;
class TCatalogueHost;

namespace zelto {
class TCameraModel;
class TCameraQuery;
}

// The catalogue editor "Настройки": a grid over the whole catalogue, bound to the main window's catalogue
// so its current row is the camera list's. Created hidden at start-up, shown modally by the camera list.
class TFrmCameraSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCameraSettings(TCatalogueHost* owner);

    // The current row's check before it plays: width, height, URL. False after showing the failure.
    bool ChechGrid();
    // Sets (true) or clears (false) the current row's mark.
    void ChoiceRow(bool WhatKindOfMetod);
    const TGridMarks& Marks() const { return m_cMarks; }

    void SBAddClick();
    void SBSaveClick();
    void SBCopyClick();
    void SBDeleteClick();
    void SBMarkUnmarkClick();
    void SBMarkAllClick();
    void SBClearClick();
    void SBExitClick();
    void SBPlayClick();
    void SBPauseClick();
    void SBStopClick();
    void BSearchClick();
    void SBFirstClick();
    void SBPriorClick();
    void SBNextClick();
    void SBLastClick();
    void DBSelectDblClick();
    void DBSelectTitleClick(int nColumn);
    void Cam1Click();
    void Cam2Click();
    void Cam3Click();
    void Cam4Click();

    static QString CopyPrefix(); // "Копие на "
    static QString DeleteQuestion();
    static QString DiscardQuestion(); // asked when the row being edited cannot be written

    // Components (object names equal these names) ----------------------------------------------
    QFrame* PHead = nullptr;
    QToolButton* SBAdd = nullptr;
    QToolButton* SBSave = nullptr;
    QToolButton* SBCopy = nullptr;
    QToolButton* SBDelete = nullptr;
    QToolButton* SBMarkUnmark = nullptr;
    QToolButton* SBMarkAll = nullptr;
    QToolButton* SBClear = nullptr;
    QToolButton* SBExit = nullptr;

    QFrame* PFoter = nullptr;
    QToolButton* SBPlay = nullptr;
    QToolButton* SBPause = nullptr;
    QToolButton* SBStop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EFilter = nullptr;
    QPushButton* BSearch = nullptr;
    QToolButton* SBFirst = nullptr;
    QToolButton* SBPrior = nullptr;
    QToolButton* SBNext = nullptr;
    QToolButton* SBLast = nullptr;

    TCameraGrid* DBSelect = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* Cam1 = nullptr;
    QAction* Cam2 = nullptr;
    QAction* Cam3 = nullptr;
    QAction* Cam4 = nullptr;

    // Every way of closing (Exit, the close box, Esc) writes the row being edited first, and is
    // refused while that row cannot be written and the user keeps it.
    void done(int nResult) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateHead();
    void CreateFooter();
    void CreateGrid();
    void CreateMenu();
    QToolButton* MakeButton(QWidget* parent, const char* sName, const QString& sHint, const QString& sIcon,
                            int nWidth, int nHeight, bool bLargeIcon);
    QToolButton* MakeCaptionButton(QWidget* parent, const char* sName, const QString& sCaption,
                                   const QString& sHint);
    QAction* MakeMenuItem(const char* sName, const QString& sCaption, void (TFrmCameraSettings::*fnAction)());
    int Scaled(int nDesign) const;

    void FormShow();
    // Every action starts by writing what the cell editor holds into the row.
    void StartAction();
    bool CatalogueEmpty() const;
    void MoveToField(zelto::TCameraField eField);
    void OnCheckFailed(zelto::TCameraField eField);
    void RepaintGrid();
    // Writes the pending row; when it is refused, asks whether to give it up. True when none is left.
    bool LeavePendingRow();
    // Plays the current row in the pane of the four-pane window named sPane.
    void PlayInPane(const char* sPane);

    TCatalogueHost* m_cOwner;
    zelto::TCameraModel& m_cModel;
    zelto::TCameraQuery& m_cQuery;
    TGridMarks m_cMarks;
    TCameraGridDelegate* m_cDelegate = nullptr;
    TToggleGroup* m_cPlayGroup = nullptr;
};
