// Build tool: draws the program's SVG icon as the PNG sizes an icon theme looks for.
// Usage: rendericon ICON.svg OUTPUT-FOLDER NAME SIZE...  (writes OUTPUT-FOLDER/SIZExSIZE/apps/NAME.png)
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

// Parses the icon once and redraws it from its vector shapes for each size in turn, stopping at
// the first failure with the sizes already written left on disk.
int main(int argc, char* argv[])
{
    // argc counts the program's own name, so 5 means at least one size.
    if (argc < 5) {
        std::fprintf(stderr, "usage: rendericon ICON.svg OUTPUT-FOLDER NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "rendericon: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int nSize = QString::fromLatin1(argv[i]).toInt();
        const QString sFolder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(nSize);
        QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels; the icon is blended over them.
        image.fill(Qt::transparent);
        {
            // The inner block destroys the painter, ending its work before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        const QString sFile = sFolder + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png");
        // toInt gives 0 for text such as "48px", which ends the run here.
        if (nSize <= 0 || !QDir().mkpath(sFolder) || !image.save(sFile, "PNG")) {
            std::fprintf(stderr, "rendericon: cannot write %s\n", qPrintable(sFile));
            return 1;
        }
    }
    return 0;
}
