/*
 * Turns exceptions that escape an event handler or a step given to Run() into an error box, so
 * that the program carries on. Both paths end in one function that sorts the exception by type.
 */
#include "app/zeltoapplication.h"

#include <QMessageBox>

#include <exception>

#include "settings/storeerror.h"

namespace {

const char* const kCaption = "ZELTO Player";

// Call only from a catch block: the bare throw re-raises the exception in hand, and with none it
// ends the process.
void reportCurrentException()
{
    try {
        throw;
    } catch (const zelto::StoreError& error) {
        TZeltoApplication::ReportError(error.message());
    } catch (const std::exception& error) {
        TZeltoApplication::ReportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        TZeltoApplication::ReportError(QStringLiteral("Неочаквана грешка."));
    }
}

} // namespace

TZeltoApplication::TZeltoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZeltoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // The event counts as not handled.
        return false;
    }
}

void TZeltoApplication::Run(const std::function<void()>& fnStep)
{
    try {
        fnStep();
    } catch (...) {
        reportCurrentException();
    }
}

void TZeltoApplication::ReportError(const QString& sText)
{
    QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf8(kCaption), sText);
}
