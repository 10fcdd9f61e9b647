/*
 * Decides how the catalogue grid's cells look and which editor opens in them. Marked rows get
 * their own background, and the column's field selects a protocol list, a masked password line or
 * the standard editor.
 */
#include "catalogue/ui/cameragriddelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "catalogue/cameramodel.h"
#include "catalogue/ui/gridmarks.h"
#include "widgets/passwordmaskstyle.h"

TCameraGridDelegate::TCameraGridDelegate(const TGridMarks& marks, QObject* parent)
    : QStyledItemDelegate(parent), m_cMarks(marks)
{
}

const QStringList& TCameraGridDelegate::Protocols()
{
    // PlayRow() compares with "local file" exactly, so this spelling has to stay the same as the
    // one there.
    static const QStringList protocols = {QStringLiteral("rtsp"), QStringLiteral("http"), QStringLiteral("rtp"),
        QStringLiteral("mms"), QStringLiteral("local file")};
    return protocols;
}

void TCameraGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base class has filled the option, so the mark replaces any background that
    // came from the model.
    if (m_cMarks.isRowMarked(index.row()))
        option->backgroundBrush = MarkColor();
}

QWidget* TCameraGridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (zelto::TCameraModel::fieldOfColumn(index.column())) {
    case zelto::TCameraField::Protocol: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true); // offers the usual protocols, takes any text
        combo->addItems(Protocols());
        return combo;
    }
    case zelto::TCameraField::Password: {
        auto* edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        auto* mask = new TPasswordMaskStyle; // "*", as the cells show it
        // A widget does not take ownership of its style, so the parent is what deletes it.
        mask->setParent(edit);
        edit->setStyle(mask);
        return edit;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}
