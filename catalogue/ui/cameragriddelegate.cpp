/*
 * Colours marked rows and provides the cell editors of the catalogue grid. A sub stream address
 * takes its own path: setEditorData shows it masked, and setModelData combines the edited text
 * with the model's current address before storing it. Other columns use the base class for both
 * transfers.
 */
#include "catalogue/ui/cameragriddelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "catalogue/cameramodel.h"
#include "catalogue/ui/gridmarks.h"
#include "settings/urluserinfo.h"
#include "widgets/passwordmaskstyle.h"

TCameraGridDelegate::TCameraGridDelegate(const TGridMarks& marks, QObject* parent)
    : QStyledItemDelegate(parent), m_cMarks(marks)
{
}

const QStringList& TCameraGridDelegate::Protocols()
{
    // PlayRow compares PROTOCOL with "local file" exactly, so this entry must keep the same
    // spelling or such rows would get a protocol put before their path.
    static const QStringList protocols = {QStringLiteral("rtsp"), QStringLiteral("http"), QStringLiteral("rtp"),
        QStringLiteral("mms"), QStringLiteral("local file")};
    return protocols;
}

void TCameraGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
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
        // QWidget::setStyle does not take ownership, so the editor is made the parent and the
        // style is deleted along with it.
        mask->setParent(edit);
        edit->setStyle(mask);
        return edit;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

namespace {

bool IsSubStream(const QModelIndex& index)
{
    return zelto::TCameraModel::fieldOfColumn(index.column()) == zelto::TCameraField::SubStream;
}

} // namespace

void TCameraGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // An editor that is not a line edit, such as the protocol combo box, also goes to the base
    // class.
    if (!edit || !IsSubStream(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    edit->setText(zelto::UrlUserInfo(index.data(Qt::EditRole).toString()).masked());
}

void TCameraGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !IsSubStream(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The editor's text has the password masked, so the stored address is passed in to recover it;
    // writing the text as it stands would store the mask.
    const QString sEdited = zelto::UrlUserInfo(edit->text()).unmasked(index.data(Qt::EditRole).toString());
    // An unchanged address is not written, so opening and leaving the cell does not count as a
    // change to the row.
    if (sEdited != index.data(Qt::EditRole).toString())
        model->setData(index, sEdited, Qt::EditRole);
}
