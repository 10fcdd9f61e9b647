#pragma once

#include <QApplication>
#include <QLoggingCategory>
#include <QString>

#include <functional>

// The application object with the program's general error report: an exception that reaches the
// event loop from any handler is shown in one message box with its text, and the program goes on.
class TZeltoApplication : public QApplication {
public:
    TZeltoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one step outside the event loop (start-up, close) under the same report, so that a
    // failing step does not keep the steps after it from running.
    static void Run(const std::function<void()>& fnStep);
    // The same where nobody can answer a message box (a close asked for by a signal): the
    // failure goes to the log only.
    static void RunUnattended(const std::function<void()>& fnStep);
    // Shows one failure to the user and logs it under category (the program's by default).
    static void ReportError(const QString& sText);
    static void ReportError(const QString& sText, const QLoggingCategory& category);
};
