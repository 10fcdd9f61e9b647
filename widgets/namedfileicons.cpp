#include "widgets/namedfileicons.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QObject>

namespace zelto {

namespace {

QMimeType ByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

class NamedFileIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        const QIcon themed = QIcon::fromTheme(ByName(info).iconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = ByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// A child of the dialog made after its file model, so freed after it: the model's own thread asks the
// provider until the model goes.
class IconsHolder : public QObject {
public:
    using QObject::QObject;
    NamedFileIcons cIcons;
};

} // namespace

void UseNamedFileIcons(QFileDialog* dialog)
{
    dialog->setIconProvider(&(new IconsHolder(dialog))->cIcons);
}

} // namespace zelto
