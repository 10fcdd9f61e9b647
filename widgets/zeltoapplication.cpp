#include "widgets/zeltoapplication.h"

#include <QDebug>
#include <QMessageBox>

#include <exception>

#include "settings/storeerror.h"
#include "widgets/uitexts.h"

namespace {

// Shown unless bShow is false; logged in any case (a settings error has logged itself).
void reportCurrentException(bool bShow)
{
    QString sText;
    bool bLogged = false;
    try {
        throw;
    } catch (const zelto::StoreError& error) {
        sText = error.message();
        bLogged = true;
    } catch (const std::exception& error) {
        sText = QString::fromLocal8Bit(error.what());
    } catch (...) {
        sText = QCoreApplication::translate("TZeltoApplication", "Неочаквана грешка.");
    }
    if (!bLogged)
        qWarning().noquote() << sText;
    if (bShow)
        TZeltoApplication::ReportError(sText);
}

} // namespace

TZeltoApplication::TZeltoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZeltoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException(true);
        return false;
    }
}

void TZeltoApplication::Run(const std::function<void()>& fnStep)
{
    try {
        fnStep();
    } catch (...) {
        reportCurrentException(true);
    }
}

void TZeltoApplication::RunUnattended(const std::function<void()>& fnStep)
{
    try {
        fnStep();
    } catch (...) {
        reportCurrentException(false);
    }
}

void TZeltoApplication::ReportError(const QString& sText)
{
    QMessageBox::critical(QApplication::activeWindow(), zelto::UiTexts::ProgramName(), sText);
}
