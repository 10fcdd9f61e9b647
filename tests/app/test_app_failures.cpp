// A failure the user is shown is in the program's log too, once, as it was shown.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <functional>

#include "mainwindow/frmzeltoplayer.h"
#include "settings/datapaths.h"
#include "settings/messagelog.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"

namespace {

using zelto::test::Component;

QString SettingsFile()
{
    return QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).fileName();
}

// A folder where the settings file belongs: every write of the store fails, even root's.
void BlockSettings()
{
    QFile::remove(SettingsFile());
    ASSERT_TRUE(QDir().mkpath(SettingsFile() + QStringLiteral("/in-the-way")));
}

struct ShownFailure {
    const char* what;
    std::function<void()> fnBreak;               // before the window starts
    std::function<void(Tfrmzeltoplayer*)> fnAct; // what the user does then
    const char* shownPart;                       // a piece of the text shown
};

void PrintTo(const ShownFailure& c, std::ostream* os)
{
    *os << c.what;
}

const ShownFailure kShownFailures[] = {
    {"a hand-edited setting read at the start",
        [] { QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("SingleTab", "yes"); },
        [](Tfrmzeltoplayer*) {}, "SingleTab"},
    {"a setting the store refuses", BlockSettings,
        [](Tfrmzeltoplayer* w) {
            auto* box = Component<QCheckBox>(w, QStringLiteral("CbSingleTab"));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        },
        "SingleTab"},
    {"a damaged history moved aside",
        [] {
            QFile file(zelto::DataPaths::file(QStringLiteral("history.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[History]\nCount=1\0\n", 20));
        },
        [](Tfrmzeltoplayer* w) { Component<QMenu>(w, QStringLiteral("PopupHistory"))->actions().last()->trigger(); },
        "history.ini.damaged"},
};

class ShownFailureTest : public MainWindowTest, public testing::WithParamInterface<ShownFailure> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        zelto::MessageLog::install();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        zelto::MessageLog::uninstall();
        QDir(SettingsFile()).removeRecursively();
    }
    QByteArray Log() const
    {
        QFile file(DataFile(QString::fromLatin1(zelto::MessageLog::FileName)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(ShownFailureTest, IsLoggedOnce)
{
    GetParam().fnBreak();
    ModalResponder responder(ModalResponder::Accept);
    GetParam().fnAct(StartWindow());
    ASSERT_TRUE(WaitUntil([&] { return responder.texts().join('\n').contains(QLatin1String(GetParam().shownPart)); }))
        << responder.texts().join('|').toStdString();
    CloseWindow(); // a store that refuses says so once more at the close
    const QByteArray log = Log();
    for (const QString& sShown : responder.texts())
        EXPECT_EQ(log.count(sShown.toUtf8()), 1) << sShown.toStdString() << "\nin\n" << log.constData();
}

INSTANTIATE_TEST_SUITE_P(Failures, ShownFailureTest, testing::ValuesIn(kShownFailures),
    [](const testing::TestParamInfo<ShownFailure>& info) { return std::to_string(info.index); });

} // namespace
