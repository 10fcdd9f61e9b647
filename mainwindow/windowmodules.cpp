#include "mainwindow/windowmodules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QWidget>

#include "settings/datapaths.h"
#include "settings/logcategories.h"

QT_BEGIN_NAMESPACE
// Exported by Qt GUI; what the application object uses itself for Qt::AA_ShareOpenGLContexts.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace zelto {

namespace {

using TShowWindow = void (*)(QWidget*, const QString&);

} // namespace

void ShareOpenGLWithTheWebEngine()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcHelp).noquote() << "no OpenGL context to share with the help window's web engine";
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    // The widgets that share it look for the attribute. Qt warns once that it comes late; the web engine sets
    // it as late itself when it makes the context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QStringList ModuleCandidates(const char* sModule)
{
    const QString sFile = QString::fromLatin1(sModule) + QStringLiteral(".so");
    const QDir bin(QCoreApplication::applicationDirPath());
    return {bin.filePath(sFile),
        QDir::cleanPath(bin.filePath(QStringLiteral(ZELTO_MODULE_DIR_FROM_BIN) + QLatin1Char('/') + sFile))};
}

bool ShowModuleWindow(const char* sModule, QWidget* owner)
{
    QString sWhy;
    for (const QString& sPath : ModuleCandidates(sModule)) {
        if (!QFileInfo::exists(sPath))
            continue;
        // Never unloaded: the libraries it brings (a web engine) cannot be taken out of a process.
        QLibrary library(sPath);
        const auto fnShow = reinterpret_cast<TShowWindow>(library.resolve("zelto_show_window"));
        if (fnShow) {
            fnShow(owner, DataPaths::folder());
            return true;
        }
        sWhy = library.errorString();
        break;
    }
    if (sWhy.isEmpty())
        sWhy = ModuleCandidates(sModule).join(QLatin1Char('\n'));
    const QString sReport = QCoreApplication::translate(
        "Tfrmzeltoplayer", "Прозорецът не може да бъде отворен: липсва или е повреден модулът „%1“.\n%2")
                                .arg(QString::fromLatin1(sModule), sWhy);
    logFailure(lcApp(), sReport);
    QMessageBox::critical(owner, owner ? owner->window()->windowTitle() : QString(), sReport);
    return false;
}

} // namespace zelto
