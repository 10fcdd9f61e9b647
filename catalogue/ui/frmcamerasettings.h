#pragma once

#include <QDialog>

#include "catalogue/camerarecord.h"
#include "catalogue/ui/frmcamerasettingsform.h"
#include "catalogue/ui/gridmarks.h"

class QAction;
class QToolButton;
class TCameraGridDelegate;
class TToggleGroup;
class TCatalogueHost;

namespace zelto {
class TCameraModel;
class TCameraQuery;
} // namespace zelto

// The catalogue editor "Настройки": a grid over the whole catalogue, bound to the main window's catalogue
// so its current row is the camera list's. Created hidden at start-up, shown modally by the camera list.
class TFrmCameraSettings : public QDialog, private TFrmCameraSettingsForm {
    Q_OBJECT
public:
    explicit TFrmCameraSettings(TCatalogueHost* owner);

    const TGridMarks& Marks() const { return m_cMarks; }

    static QString CopyPrefix(); // "Копие на "
    static QString DeleteQuestion();
    static QString DiscardQuestion(); // asked when the row being edited cannot be written

    // Every way of closing (Exit, the close box, Esc) writes the row being edited first, and is
    // refused while that row cannot be written and the user keeps it.
    void done(int nResult) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The current row's check before it plays: width, height, URL. False after showing the failure.
    bool ChechGrid();
    // Sets (true) or clears (false) the current row's mark.
    void ChoiceRow(bool WhatKindOfMetod);

    void SBAddClick();
    void SBSaveClick();
    void SBCopyClick();
    void SBDeleteClick();
    void SBDiscoverClick();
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

    void CreateHead();
    void CreateFooter();
    void CreateGrid();
    void CreateMenu();
    QToolButton* MakeButton(QWidget* parent, const char* sName, const QString& sHint, const QString& sIcon, int nWidth,
        int nHeight, bool bLargeIcon);
    QToolButton* MakeCaptionButton(QWidget* parent, const char* sName, const QString& sCaption, const QString& sHint);
    QAction* MakeMenuItem(const char* sName, const QString& sCaption, void (TFrmCameraSettings::*fnAction)());
    int Scaled(int nBase) const;

    void FormShow();
    // Every action starts by writing what the cell editor holds into the row.
    void StartAction();
    // A new row whose name is still empty has its name cell edited, so what the user types goes there.
    void EditNewRow();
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
