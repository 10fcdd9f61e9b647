// The camera list and the catalogue editor on a catalogue of 10,000 cameras: start-up to a shown main window
// with the list filled, a list search that matches the last row, and "Маркира всичко" in the editor.
// Prints medians, each against a baseline measured in the same run.
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <memory>

#include "bench/support/benchcatalogue.h"
#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "mainwindow/frmzeltoplayer.h"
#include "settings/datapaths.h"
#include "tests/support/component.h"

namespace {

using zelto::bench::MedianMs;
using zelto::test::Component;

const int kCameras = 10000;
const int kRuns = 11;

bool CreateCatalogue(const QString& sFolder, int nCameras)
{
    zelto::DataPaths::setFolderOverride(sFolder);
    zelto::TCameraDatabase DB;
    if (!DB.CONNSqlLiteDB().ok())
        return false;
    const QString path = DB.path();
    DB.close();
    return zelto::bench::FillBenchCatalogue(path, nCameras, QStringLiteral("10.0.%1.%2:554/live"));
}

// Creation with its start-up, shown, and the list's rows painted.
std::unique_ptr<Tfrmzeltoplayer> StartWindow()
{
    auto window = std::make_unique<Tfrmzeltoplayer>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        std::printf("the main window was not shown\n");
    Component<QTreeView>(window.get(), "cxDBCamera")->viewport()->repaint();
    return window;
}

double StartUpMs(const QString& sFolder, int* pRows)
{
    zelto::DataPaths::setFolderOverride(sFolder);
    std::unique_ptr<Tfrmzeltoplayer> window;
    // Untimed: counts the rows of the window the last run started, then closes it.
    const auto closeWindow = [&] {
        if (!window)
            return;
        const QAbstractItemModel* rows = Component<QTreeView>(window.get(), "cxDBCamera")->model();
        *pRows = rows ? rows->rowCount() : 0;
        window->close();
        window.reset();
        QCoreApplication::processEvents();
    };
    const double ms = MedianMs(
        kRuns, [&] { window = StartWindow(); }, closeWindow);
    closeWindow();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const zelto::bench::BenchApplication app(argc, argv);

    QTemporaryDir full, empty;
    if (!CreateCatalogue(full.path(), kCameras) || !CreateCatalogue(empty.path(), 0)) {
        std::printf("cannot create the catalogues\n");
        return 1;
    }

    int rows = 0;
    const double startEmpty = StartUpMs(empty.path(), &rows);
    const double startFull = StartUpMs(full.path(), &rows);
    if (rows != kCameras) {
        std::printf("the list shows %d rows instead of %d\n", rows, kCameras);
        return 1;
    }

    zelto::DataPaths::setFolderOverride(full.path());
    std::unique_ptr<Tfrmzeltoplayer> window = StartWindow();
    auto* list = Component<TCameraList>(window.get(), QStringLiteral("CameraList"));
    zelto::TCameraQuery& query = window->CameraModel()->query();
    const QString lastName = query.record(kCameras - 1).NAME;
    const QString text = lastName.mid(3); // "ера 09999": only the last row holds it

    // The floor of a search: the same names upper-cased and compared, with nothing else.
    auto* model = list->model();
    const double bareScan = MedianMs(kRuns, [&] {
        const QLocale locale = QLocale::system();
        const QString upper = locale.toUpper(text);
        int found = -1;
        for (int row = 0; row < model->rowCount() && found < 0; ++row)
            if (locale.toUpper(model->nameAt(row)).contains(upper))
                found = row;
        if (found != kCameras - 1)
            std::printf("bare scan found row %d\n", found);
    });
    const double search = MedianMs(
        kRuns,
        [&] {
            if (!list->FindNextInTreeList(text, Component<QTreeView>(window.get(), "cxDBCamera")))
                std::printf("search found nothing\n");
        },
        [&] {
            window->FLastSearchText.clear();
            query.first();
        });

    auto* editor = new TFrmCameraSettings(window.get());
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor))
        std::printf("the editor was not shown\n");
    // The floor of mark all: the same walk over every row, the views following once at its end.
    const double walk = MedianMs(kRuns, [&] {
        zelto::TCameraQuery::RefreshSuspension suspended(query);
        query.first();
        while (query.next()) { }
    });
    auto* markAllButton = Component<QToolButton>(editor, "SBMarkAll");
    auto* clearButton = Component<QToolButton>(editor, "SBClear");
    const double markAll = MedianMs(
        kRuns, [&] { markAllButton->click(); }, [&] { clearButton->click(); });
    editor->hide();
    window->close();

    std::printf("camera list and editor on %d cameras, medians of %d runs\n", kCameras, kRuns);
    std::printf("  start-up, empty catalogue           %8.1f ms\n", startEmpty);
    std::printf("  start-up, list filled               %8.1f ms  (%.2fx the empty start; target < 1000 ms)\n",
        startFull, startFull / startEmpty);
    std::printf("  bare scan of the names              %8.2f ms\n", bareScan);
    std::printf("  list search matching the last row   %8.2f ms  (%.2fx the bare scan; target < 50 ms)\n", search,
        search / bareScan);
    std::printf("  walk over every row                 %8.1f ms\n", walk);
    std::printf("  mark all in the editor              %8.1f ms  (%.2fx the walk; target < 1000 ms)\n", markAll,
        markAll / walk);
    return 0;
}
