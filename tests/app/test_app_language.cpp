// The language of the program's texts: English on an English desktop, Bulgarian on any other and
// on none, decided by the real start-up in a process of its own for each desktop.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "app/startup/programstart.h"
#include "catalogue/cameradatabase.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/wall.h"
#include "mainwindow/frmzeltoplayer.h"
#include "settings/datapaths.h"
#include "settings/uilanguage.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/tempdir.h"
#include "tests/support/testmain.h"
#include "windows/help/helppage.h"

using zelto::test::Component;

namespace {

const char* const kShowTexts = "--show-texts";

// What a window of the program says, by where it says it.
QMap<QString, QString> TextsShown(Tfrmzeltoplayer* window)
{
    QMap<QString, QString> yTexts = {
        {"play", Component<QToolButton>(window, "SBPlay")->toolTip()},
        {"single tab", Component<QCheckBox>(window, "CbSingleTab")->text()},
        {"hardware decoding", Component<QLabel>(window, "Label3")->text()},
        {"help page", zelto::HelpPage::fileName()},
    };
    // The catalogue editor has buttons of the same names; it comes after the window's are read.
    auto* settings = new TFrmCameraSettings(window);
    yTexts.insert("settings title", settings->windowTitle());
    yTexts.insert("settings search", Component<QLabel>(settings, "Label1")->text());
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    yTexts.insert("qt cancel", buttons.button(QDialogButtonBox::Cancel)->text());
    zelto::TCameraDatabase closed;
    yTexts.insert("walls store", zelto::CameraNamesById(closed).error());
    return yTexts;
}

// One "where<TAB>text" line for each.
std::string Lines(const QMap<QString, QString>& yTexts)
{
    QString sLines;
    for (auto it = yTexts.cbegin(); it != yTexts.cend(); ++it)
        sLines += it.key() + QLatin1Char('\t') + it.value() + QLatin1Char('\n');
    return sLines.toStdString();
}

// Started with kShowTexts under the desktop's language variables a test gives it, this executable starts
// as the program does, makes the main window and the catalogue editor, and prints their texts.
int ShowTexts(int argc, char** argv)
{
    try {
        zelto::ProgramStart start(argc, argv);
        TempDir data("zelto-language");
        zelto::DataPaths::setFolderOverride(QString::fromStdString(data.path()));
        Tfrmzeltoplayer window;
        std::printf("%s", Lines(TextsShown(&window)).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}

[[maybe_unused]] const bool kShowTextsKnown =
    zelto::test::SetHelperMode([](int argc, char** argv) -> std::optional<int> {
        if (argc > 1 && std::strcmp(argv[1], kShowTexts) == 0)
            return ShowTexts(argc, argv);
        return std::nullopt;
    });

const QMap<QString, QString> kEnglish = {
    {"play", "Play"},
    {"single tab", "Single tab  "},
    {"hardware decoding", "Hardware decoding"},
    {"settings title", "Settings"},
    {"settings search", "Search:"},
    {"help page", "zelto_en.html"},
    {"qt cancel", "Cancel"},
    {"walls store", "The catalogue is not open"},
};
const QMap<QString, QString> kBulgarian = {
    {"play", "Възпроизвеждане"},
    {"single tab", "Единичен таб  "},
    {"hardware decoding", "Хардуерно декодиране"},
    {"settings title", "Настройки"},
    {"settings search", "Търсене:"},
    {"help page", "zelto.html"},
    {"qt cancel", "Отказ"},
    {"walls store", "Каталогът не е отворен"},
};

} // namespace

TEST(Language, TheDesktopsLanguageChoosesEnglishOrBulgarianAtStart)
{
    const struct {
        QStringList yVariables;
        const QMap<QString, QString>& yExpected;
    } yCases[] = {
        {{"LANG=en_US.UTF-8"}, kEnglish},
        {{}, kBulgarian},
        {{"LANG=C.UTF-8"}, kBulgarian},
        {{"LANG=bg_BG.UTF-8"}, kBulgarian},
        {{"LANG=de_DE.UTF-8"}, kBulgarian},
        // Qt reads the desktop's list of message languages first, and the messages category before LANG.
        {{"LANG=bg_BG.UTF-8", "LANGUAGE=en_GB:bg"}, kEnglish},
        {{"LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, kBulgarian},
        {{"LANG=en_US.UTF-8", "LC_ALL=bg_BG.UTF-8"}, kBulgarian},
    };
    for (const auto& c : yCases) {
        SCOPED_TRACE(c.yVariables.join(' ').toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* sVariable : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(sVariable));
        for (const QString& sVariable : c.yVariables)
            environment.insert(sVariable.section('=', 0, 0), sVariable.section('=', 1));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kShowTexts)});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.readAllStandardOutput().toStdString(), Lines(c.yExpected));
    }
}

// ctest starts this executable on an English desktop (tests/app/CMakeLists.txt): the test entry still
// keeps the texts Bulgarian, as every other test reads them.
TEST_F(MainWindowTest, TestsReadBulgarianOnAnEnglishDesktopToo)
{
    EXPECT_EQ(zelto::CurrentUiLanguage(), zelto::UiLanguage::Bulgarian);
    EXPECT_EQ(Lines(TextsShown(StartWindow())), Lines(kBulgarian));
}
