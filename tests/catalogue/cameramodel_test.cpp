#include "cataloguefixture.h"

#include "catalogue/cameramodel.h"
#include "tests/support/succeeded.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

using zelto::TCameraField;
using zelto::TCameraModel;
using zelto::TCameraQuery;

namespace {

QStringList g_modelFaults;
QtMessageHandler g_previousHandler = nullptr;

void collectModelFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "qt.modeltest")
        g_modelFaults << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Qt's own model checker watches every change; anything it reports fails the test.
class ModelTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        openCatalogue();
        g_modelFaults.clear();
        g_previousHandler = qInstallMessageHandler(collectModelFaults);
        model = std::make_unique<TCameraModel>(*QSelect);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    void TearDown() override
    {
        tester.reset();
        model.reset();
        qInstallMessageHandler(g_previousHandler);
        EXPECT_TRUE(g_modelFaults.isEmpty()) << g_modelFaults.join(QLatin1Char('\n')).toStdString();
        CatalogueTest::TearDown();
    }

    QModelIndex cell(int nRow, TCameraField eField) const
    {
        return model->index(nRow, TCameraModel::columnOfField(eField));
    }

    void addCameras(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            addCamera(QStringLiteral("cam %1").arg(i, 3, 10, QLatin1Char('0')));
    }

    std::unique_ptr<TCameraModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ModelTest, ShowsThePasswordMaskedAndEditsItPlain)
{
    addCamera(QStringLiteral("Вход"), QStringLiteral("h/s"), QStringLiteral("rtsp"), QStringLiteral("admin"),
        QStringLiteral("пар0ла"));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Име"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("URL"));
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Парола"));
    EXPECT_EQ(cell(0, TCameraField::Password).data(Qt::DisplayRole).toString(), QStringLiteral("******"));
    EXPECT_EQ(cell(0, TCameraField::Password).data(Qt::EditRole).toString(), QStringLiteral("пар0ла"));
    EXPECT_EQ(cell(0, TCameraField::Width).data().toInt(), 1280);

    // What the grid's cell editor writes goes into the pending row and shows at once.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model->setData(cell(0, TCameraField::Password), QStringLiteral("new")));
    EXPECT_EQ(QSelect->state(), zelto::TQueryState::Edit);
    EXPECT_EQ(cell(0, TCameraField::Password).data().toString(), QStringLiteral("***"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("password")), QStringLiteral("new"));

    // The sub stream address, the last column, shows a password it carries masked and edits it plain.
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Подпоток"));
    const QString sub = QStringLiteral("rtsp://op:Tajna-5@h/sub");
    ASSERT_TRUE(model->setData(cell(0, TCameraField::SubStream), sub));
    EXPECT_EQ(cell(0, TCameraField::SubStream).data(Qt::DisplayRole).toString(), QStringLiteral("rtsp://op:***@h/sub"));
    EXPECT_EQ(cell(0, TCameraField::SubStream).data(Qt::EditRole).toString(), sub);
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("substream")), sub);
}

TEST_F(ModelTest, CurrentRowFollowsBothWays)
{
    addCameras(5);
    QItemSelectionModel list(model.get());
    QItemSelectionModel grid(model.get());
    model->bindSelectionModel(&list);
    model->bindSelectionModel(&grid);
    grid.setCurrentIndex(cell(0, TCameraField::Url), QItemSelectionModel::NoUpdate);

    ASSERT_TRUE(QSelect->setRecNo(4));
    EXPECT_EQ(list.currentIndex().row(), 3);
    EXPECT_EQ(grid.currentIndex(), cell(3, TCameraField::Url)); // the grid keeps its column

    list.setCurrentIndex(model->index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(QSelect->recNo(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);

    // A row the checks refuse keeps the focus: the view is moved back to it.
    ASSERT_TRUE(model->setData(cell(1, TCameraField::Url), QString()));
    list.setCurrentIndex(model->index(4, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(QSelect->recNo(), 2);
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(checkMessages, QStringList{TCameraQuery::MsgNoUrl()});

    // Appending, cancelling and deleting keep both views on the query's row.
    QSelect->cancel();
    ASSERT_TRUE(QSelect->append());
    EXPECT_EQ(list.currentIndex().row(), 5);
    ASSERT_TRUE(QSelect->cancel());
    EXPECT_EQ(list.currentIndex().row(), QSelect->currentIndex());
    ASSERT_TRUE(QSelect->locate(QStringLiteral("cam 002")));
    ASSERT_TRUE(QSelect->deleteRow());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("cam 003"));
    EXPECT_EQ(list.currentIndex().row(), QSelect->currentIndex());
    EXPECT_EQ(grid.currentIndex().row(), QSelect->currentIndex());
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(ModelTest, ASuspendedWalkRefreshesTheViewsOnceAtTheEnd)
{
    addCameras(20);
    ASSERT_TRUE(QSelect->first());
    QItemSelectionModel list(model.get());
    model->bindSelectionModel(&list);
    QSignalSpy moved(model.get(), &TCameraModel::currentRowChanged);
    QSignalSpy repainted(model.get(), &QAbstractItemModel::dataChanged);

    for (QSelect->first(); !QSelect->eof(); QSelect->next()) { }
    EXPECT_EQ(moved.count(), 19);

    moved.clear();
    repainted.clear();
    {
        TCameraQuery::RefreshSuspension suspended(*QSelect);
        for (QSelect->first(); !QSelect->eof(); QSelect->next()) { }
        ASSERT_TRUE(QSelect->locate(QStringLiteral("cam 007")));
        {
            TCameraQuery::RefreshSuspension nested(*QSelect);
            QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("x"));
            ASSERT_TRUE(QSelect->next());
        }
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(repainted.count(), 0);
        EXPECT_EQ(list.currentIndex().row(), 19);
    }
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(repainted.count(), 1);
    EXPECT_EQ(list.currentIndex().row(), 8);
    EXPECT_EQ(storedColumn("COMMENT").value(7), QStringLiteral("cam 007|x"));
}

TEST_F(ModelTest, SortingResetsTheModelOnce)
{
    addCameras(3);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(QSelect->SortByField(QStringLiteral("NAME")));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(cell(0, TCameraField::Name).data().toString(), QStringLiteral("cam 002"));
}

} // namespace
