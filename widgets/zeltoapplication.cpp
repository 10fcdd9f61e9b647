/*
 * Turns exceptions into reports at two kinds of boundary: event delivery in notify() and single
 * steps passed to Run() or RunUnattended(). Their catch blocks share one helper, which works out
 * the text and then either shows and logs it or only logs it.
 */
#include "widgets/zeltoapplication.h"

#include <QMessageBox>

#include <exception>

#include "settings/logcategories.h"
#include "widgets/uitexts.h"

namespace {

// Shown unless bShow is false; logged in any case.
void reportCurrentException(bool bShow)
{
    QString sText;
    try {
        // Rethrows the exception being handled to learn its type, so this may be called only from
        // inside a catch block; elsewhere it would terminate the program.
        throw;
    } catch (const std::exception& error) {
        sText = QString::fromLocal8Bit(error.what());
    } catch (...) {
        sText = QCoreApplication::translate("TZeltoApplication", "Неочаквана грешка.");
    }
    if (bShow)
        TZeltoApplication::ReportError(sText);
    else
        zelto::logFailure(zelto::lcApp(), sText);
}

} // namespace

TZeltoApplication::TZeltoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool TZeltoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException(true);
        // The event counts as not handled.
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
    ReportError(sText, zelto::lcApp());
}

void TZeltoApplication::ReportError(const QString& sText, const QLoggingCategory& category)
{
    // Logged first, because the message box blocks until it is answered.
    zelto::logFailure(category, sText);
    QMessageBox::critical(QApplication::activeWindow(), zelto::UiTexts::ProgramName(), sText);
}
