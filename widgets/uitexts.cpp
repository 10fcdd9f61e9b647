/*
 * Looks up shared interface texts through Qt's translation system. The Bulgarian literals are both
 * the lookup keys and what is shown when no translation is found, so rewording one here detaches
 * it from its existing translations.
 */
#include "widgets/uitexts.h"

namespace zelto {

QString UiTexts::ProgramName()
{
    return QStringLiteral("ZELTO Player");
}

QString UiTexts::Play()
{
    return tr("Възпроизвеждане");
}

QString UiTexts::Pause()
{
    return tr("Пауза");
}

QString UiTexts::Stop()
{
    return tr("Стоп");
}

QString UiTexts::FullScreen()
{
    return tr("На цял екран");
}

QString UiTexts::ScreenShot()
{
    return tr("Снимка на екрана");
}

QString UiTexts::Exit()
{
    return tr("Изход");
}

QString UiTexts::Add()
{
    return tr("Добавяне");
}

QString UiTexts::Search()
{
    return tr("Търси");
}

QString UiTexts::WebCamera()
{
    return tr("Web камера");
}

QString UiTexts::Settings()
{
    return tr("Настройки");
}

QString UiTexts::ByDefault()
{
    return tr("По подразбиране");
}

} // namespace zelto
