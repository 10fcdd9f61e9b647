#pragma once

#include <QTableView>

// The catalogue editor's grid. Its buttons take no focus, so an action first writes what the cell
// editor holds into the row, as a data-aware grid does before its data set acts.
class TCameraGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Writes the open cell editor's text to the model and closes the editor; nothing when none is open.
    void commitEdit();
    // The cell editor open right now, if any.
    QWidget* openEditor() const;
};
