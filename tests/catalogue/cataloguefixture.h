#pragma once

#include "catalogue/cameradatabase.h"
#include "catalogue/cameraquery.h"
#include "settings/datapaths.h"
#include "tests/support/succeeded.h"
#include "tests/support/unprivilegedchild.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

// A catalogue in a temporary folder, with what the query reported collected for the assertions.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cDir.isValid());
        zelto::DataPaths::setFolderOverride(m_cDir.path());
    }

    void TearDown() override
    {
        if (QSelect)
            QObject::disconnect(QSelect.get(), nullptr, nullptr, nullptr);
        QSelect.reset();
        DB.close();
        zelto::DataPaths::setFolderOverride(QString());
    }

    QString dbPath() const { return m_cDir.filePath(QStringLiteral("zelto.DB3")); }

    // CONNSqlLiteDB, then the query opened as the main window opens it.
    void openCatalogue()
    {
        ASSERT_TRUE(Succeeded(DB.CONNSqlLiteDB()));
        QSelect = std::make_unique<zelto::TCameraQuery>(DB);
        QObject::connect(QSelect.get(), &zelto::TCameraQuery::checkFailed,
            [this](const QString& sMessage, zelto::TCameraField eField) {
                checkMessages << sMessage;
                checkFields << eField;
            });
        QObject::connect(QSelect.get(), &zelto::TCameraQuery::databaseError,
            [this](const QString& sMessage) { errorMessages << sMessage; });
        ASSERT_TRUE(Succeeded(QSelect->open()));
    }

    // Appends and posts a valid camera.
    void addCamera(const QString& sName, const QString& sUrl = QStringLiteral("192.168.0.10:554/live"),
        const QString& sProtocol = QStringLiteral("rtsp"), const QString& sUser = QString(),
        const QString& sPassword = QString())
    {
        ASSERT_TRUE(QSelect->append());
        QSelect->setFieldText(QStringLiteral("NAME"), sName);
        QSelect->setFieldText(QStringLiteral("URL"), sUrl);
        QSelect->setFieldText(QStringLiteral("PROTOCOL"), sProtocol);
        QSelect->setFieldText(QStringLiteral("username"), sUser);
        QSelect->setFieldText(QStringLiteral("password"), sPassword);
        ASSERT_TRUE(Succeeded(QSelect->post()));
    }

    QStringList namesInViewOrder() const
    {
        QStringList names;
        for (int i = 0; i < QSelect->recordCount(); ++i)
            names << QSelect->record(i).NAME;
        return names;
    }

    // What is really in the file, read past the query: one "name|column" text per row.
    QStringList storedColumn(const char* column) const
    {
        QStringList values;
        sqlite3* db = nullptr;
        sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("select NAME, ") + column + " from zelto order by NAME";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                values << QString::fromUtf8(name ? name : "<null>") + QLatin1Char('|') +
                        QString::fromUtf8(value ? value : "<null>");
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return values;
    }

    // The file's bytes, to show that nothing was written to it.
    QByteArray storedBytes() const
    {
        QFile file(dbPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A death-test child that may only read the catalogue: the parent leaves the folder and the file
    // readable by anyone, then the child gives up writing to them.
    void shareCatalogueForReading() const
    {
        ::chmod(QFile::encodeName(m_cDir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(dbPath()).constData(), 0644);
    }
    void becomeCatalogueReader() const
    {
        becomeUnprivilegedOrLockFolder(m_cDir.path());
        if (geteuid() != 0)
            ::chmod(QFile::encodeName(dbPath()).constData(), 0444);
    }

    // Runs SQL on the file the way another tool would.
    void runForeignSql(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    QTemporaryDir m_cDir;
    zelto::TCameraDatabase DB;
    std::unique_ptr<zelto::TCameraQuery> QSelect;
    QStringList checkMessages;
    QList<zelto::TCameraField> checkFields;
    QStringList errorMessages;
};
