/*
 * Commits the open cell editor before closing it, because closing alone would drop the typed text.
 */
#include "catalogue/ui/cameragrid.h"

QWidget* TCameraGrid::openEditor() const
{
    return state() == EditingState ? indexWidget(currentIndex()) : nullptr;
}

void TCameraGrid::commitEdit()
{
    QWidget* editor = openEditor();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}
