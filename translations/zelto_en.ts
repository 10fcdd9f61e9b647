<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="bg_BG">
<context>
    <name>CameraFields</name>
    <message>
        <source>Име</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Потребител</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Парола</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Височина</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Забележка</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Подпоток</source>
        <translation>Substream</translation>
    </message>
    <message>
        <source>ONVIF</source>
        <translation>ONVIF</translation>
    </message>
</context>
<context>
    <name>DataPaths</name>
    <message>
        <source>Каталогът с камерите „%1“ не можа да бъде копиран в „%2“; програмата започва с празен каталог.</source>
        <translation>The camera catalogue “%1” could not be copied to “%2”; the program starts with an empty catalogue.</translation>
    </message>
    <message>
        <source>Папката на програмата „%1“ е само за четене, затова каталогът с камерите и историята бяха копирани в „%2“. Промените се пазят там.</source>
        <translation>The program folder “%1” is read-only, so the camera catalogue and the history were copied to “%2”. Changes are kept there.</translation>
    </message>
</context>
<context>
    <name>FileFailure</name>
    <message>
        <source>файлът не съществува</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>няма право за четене на файла</source>
        <translation>no permission to read the file</translation>
    </message>
    <message>
        <source>непознат формат</source>
        <translation>unknown format</translation>
    </message>
    <message>
        <source>файлът не може да бъде отворен</source>
        <translation>the file cannot be opened</translation>
    </message>
</context>
<context>
    <name>HardwareDecoding</name>
    <message>
        <source>без, само процесорът</source>
        <translation>off, processor only</translation>
    </message>
    <message>
        <source>автоматично, само надеждните</source>
        <translation>automatic, reliable ones only</translation>
    </message>
    <message>
        <source>автоматично, всички</source>
        <translation>automatic, all</translation>
    </message>
    <message>
        <source>VA-API: Intel, AMD</source>
        <translation>VA-API: Intel, AMD</translation>
    </message>
    <message>
        <source>VDPAU: по-стари NVIDIA, AMD</source>
        <translation>VDPAU: older NVIDIA, AMD</translation>
    </message>
    <message>
        <source>DRM: вградени платки (ARM)</source>
        <translation>DRM: embedded boards (ARM)</translation>
    </message>
    <message>
        <source>V4L2: вградени платки (ARM)</source>
        <translation>V4L2: embedded boards (ARM)</translation>
    </message>
    <message>
        <source>NVIDIA</source>
        <translation>NVIDIA</translation>
    </message>
    <message>
        <source>Vulkan</source>
        <translation>Vulkan</translation>
    </message>
    <message>
        <source>NVIDIA през CUDA</source>
        <translation>NVIDIA via CUDA</translation>
    </message>
    <message>
        <source>Broadcom Crystal HD</source>
        <translation>Broadcom Crystal HD</translation>
    </message>
    <message>
        <source>%1, с копиране в паметта</source>
        <translation>%1, copied back to memory</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>&lt;!DOCTYPE html&gt;&lt;html lang=&quot;bg&quot;&gt;&lt;head&gt;&lt;meta charset=&quot;utf-8&quot;&gt;&lt;title&gt;ZELTO Player – Помощ&lt;/title&gt;&lt;/head&gt;&lt;body style=&quot;font-family: sans-serif&quot;&gt;&lt;h2&gt;Страницата с помощ липсва&lt;/h2&gt;&lt;p&gt;Файлът „%1“ не е намерен или не може да бъде прочетен. Инсталирайте програмата отново, за да го възстановите.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE html&gt;&lt;html lang=&quot;en&quot;&gt;&lt;head&gt;&lt;meta charset=&quot;utf-8&quot;&gt;&lt;title&gt;ZELTO Player – Help&lt;/title&gt;&lt;/head&gt;&lt;body style=&quot;font-family: sans-serif&quot;&gt;&lt;h2&gt;The help page is missing&lt;/h2&gt;&lt;p&gt;The file “%1” was not found or cannot be read. Install the program again to restore it.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Файлът „%1“ не може да бъде записан: %2</source>
        <translation>The file “%1” cannot be written: %2</translation>
    </message>
    <message>
        <source>повреденият файл не може да бъде преместен в „%1“</source>
        <translation>the damaged file cannot be moved to “%1”</translation>
    </message>
    <message>
        <source>Файлът „%1“ е повреден и е преместен в „%2“.</source>
        <translation>The file “%1” is damaged and was moved to “%2”.</translation>
    </message>
</context>
<context>
    <name>Onvif</name>
    <message>
        <source>Няма мрежа, в която да се търсят камери</source>
        <translation>There is no network to search for cameras on</translation>
    </message>
    <message>
        <source>Отказан достъп</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>Камерата не отговори на заявката</source>
        <translation>The camera did not answer the request</translation>
    </message>
    <message>
        <source>Камерата върна неразбираем отговор</source>
        <translation>The camera sent an answer that cannot be read</translation>
    </message>
    <message>
        <source>Няма връзка с камерата: %1</source>
        <translation>Cannot reach the camera: %1</translation>
    </message>
    <message>
        <source>Камерата иска паролата открито (HTTP Basic) и тя не ѝ е изпратена; включете в камерата Digest</source>
        <translation>The camera asks for the password in the clear (HTTP Basic) and it was not sent; turn on Digest in the camera</translation>
    </message>
    <message>
        <source>Адресът %1 не е на камерата; паролата не е изпратена</source>
        <translation>The address %1 is not the camera&apos;s; the password was not sent</translation>
    </message>
    <message>
        <source>Камерата не даде нито един адрес на поток върху себе си (пропуснати: %1)</source>
        <translation>The camera gave no stream address on itself (left out: %1)</translation>
    </message>
    <message>
        <source>Камерата върна твърде голям отговор</source>
        <translation>The camera sent too large an answer</translation>
    </message>
    <message>
        <source>Камерата върна отговор с твърде много вложени нива</source>
        <translation>The camera sent an answer nested too deeply</translation>
    </message>
    <message>
        <source>Камерата отказа заявката</source>
        <translation>The camera refused the request</translation>
    </message>
</context>
<context>
    <name>RecordingTarget</name>
    <message>
        <source>Запис</source>
        <translation>Recording</translation>
    </message>
</context>
<context>
    <name>RegistrySettings</name>
    <message>
        <source>Настройката „%1“ не е цяло число („%2“) в „%3“.</source>
        <translation>The setting “%1” is not a whole number (“%2”) in “%3”.</translation>
    </message>
    <message>
        <source>Настройката „%1“ трябва да е между %2 и %3 („%4“) в „%5“.</source>
        <translation>The setting “%1” must be between %2 and %3 (“%4”) in “%5”.</translation>
    </message>
    <message>
        <source>Настройката „%1“ не може да бъде записана в „%2“.</source>
        <translation>The setting “%1” cannot be written to “%2”.</translation>
    </message>
    <message>
        <source>Настройката „%1“ трябва да е „%2“ или „%3“ („%4“).</source>
        <translation>The setting “%1” must be “%2” or “%3” (it is “%4”).</translation>
    </message>
    <message>
        <source>Настройката „%1“ трябва да е една от %2 („%3“) в „%4“.</source>
        <translation>The setting “%1” must be one of %2 (it is “%3”) in “%4”.</translation>
    </message>
</context>
<context>
    <name>TConnectionState</name>
    <message>
        <source>Камерата е недостъпна</source>
        <translation>Camera unreachable</translation>
    </message>
    <message>
        <source>Връзката е отказана</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>Адресът не е намерен</source>
        <translation>Address not found</translation>
    </message>
    <message>
        <source>Камерата не отговаря</source>
        <translation>Camera not responding</translation>
    </message>
    <message>
        <source>Отказан достъп</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>Връзката е прекъсната</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>Свързване…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>На живо</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Няма нов кадър от %1 с: картината е спряла</source>
        <translation>No new frame for %1 s: the picture has stalled</translation>
    </message>
    <message>
        <source>%1. Ново свързване след %2 с</source>
        <translation>%1. Reconnecting in %2 s</translation>
    </message>
    <message>
        <source>Няма такъв адрес в мрежата</source>
        <translation>No such host on the network</translation>
    </message>
    <message>
        <source>Камерата прекрати потока</source>
        <translation>The camera ended the stream</translation>
    </message>
    <message>
        <source>Камерата не приема избрания пренос (TCP, UDP или multicast)</source>
        <translation>The camera does not take the chosen transport (TCP, UDP or multicast)</translation>
    </message>
    <message>
        <source>Камерата изпраща поток, който програмата не може да покаже</source>
        <translation>The camera sends a stream the program cannot show</translation>
    </message>
    <message>
        <source>Неуспешно свързване</source>
        <translation>Could not connect</translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message>
        <source>Търсене в страницата</source>
        <translation>Find in page</translation>
    </message>
    <message>
        <source>Предишно (Shift+Enter)</source>
        <translation>Previous (Shift+Enter)</translation>
    </message>
    <message>
        <source>Следващо (Enter)</source>
        <translation>Next (Enter)</translation>
    </message>
    <message>
        <source>Затваряне (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>Няма съвпадения</source>
        <translation>No matches</translation>
    </message>
    <message>
        <source>%1 от %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>TFrmAboutMain</name>
    <message>
        <source>E-mail: </source>
        <translation>E-mail: </translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Author </source>
        <translation>Author </translation>
    </message>
    <message>
        <source>Относно</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Версия </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Автор </source>
        <translation>Author </translation>
    </message>
</context>
<context>
    <name>TFrmCameraSettings</name>
    <message>
        <source>Копие на </source>
        <translation>Copy of </translation>
    </message>
    <message>
        <source>Сигурни ли сте?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Записът не е запазен. Да се откажат ли промените по него?</source>
        <translation>The record has not been saved. Discard its changes?</translation>
    </message>
    <message>
        <source>Запис</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Копиране</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Изтриване</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Маркира/Размаркира</source>
        <translation>Mark/Unmark</translation>
    </message>
    <message>
        <source>Маркира всичко</source>
        <translation>Mark all</translation>
    </message>
    <message>
        <source>Размаркира всичко</source>
        <translation>Unmark all</translation>
    </message>
    <message>
        <source>Търсене:</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>Първи запис</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Предишен запис</source>
        <translation>Previous record</translation>
    </message>
    <message>
        <source>Следващ запис</source>
        <translation>Next record</translation>
    </message>
    <message>
        <source>Последен запис</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Камера 1</source>
        <translation>Camera 1</translation>
    </message>
    <message>
        <source>Камера 2</source>
        <translation>Camera 2</translation>
    </message>
    <message>
        <source>Камера 3</source>
        <translation>Camera 3</translation>
    </message>
    <message>
        <source>Камера 4</source>
        <translation>Camera 4</translation>
    </message>
</context>
<context>
    <name>TFrmOnvifDiscovery</name>
    <message>
        <source>Въведете потребител и парола</source>
        <translation>Enter a user name and password</translation>
    </message>
    <message>
        <source>Влизане…</source>
        <translation>Logging in…</translation>
    </message>
    <message>
        <source>Готова за добавяне</source>
        <translation>Ready to add</translation>
    </message>
    <message>
        <source>Добавяне…</source>
        <translation>Adding…</translation>
    </message>
    <message>
        <source>Добавена в каталога</source>
        <translation>Added to the catalogue</translation>
    </message>
    <message>
        <source>Вече е в каталога</source>
        <translation>Already in the catalogue</translation>
    </message>
    <message>
        <source>Търси камери в мрежата</source>
        <translation>Find cameras on the network</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Име</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Модел</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Състояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Потребител:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Парола:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Влез</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>С този потребител и парола: в избраните камери, а без избрани — във всички</source>
        <translation>Log in with this user and password: on the selected cameras, or on all of them when none is selected</translation>
    </message>
    <message>
        <source>Търси отново</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>Добави отметнатите в каталога</source>
        <translation>Add the checked ones to the catalogue</translation>
    </message>
    <message>
        <source>Затвори</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Търсенето не може да започне: %1</source>
        <translation>The search cannot start: %1</translation>
    </message>
    <message>
        <source>Търсене на камери в мрежата…</source>
        <translation>Searching the network for cameras…</translation>
    </message>
    <message>
        <source>Намерени камери: %1</source>
        <translation>Cameras found: %1</translation>
    </message>
    <message>
        <source>За %1 секунди не отговори нито една камера. Добавете камерата ръчно с адреса ѝ.</source>
        <translation>No camera answered within %1 seconds. Add the camera by hand with its address.</translation>
    </message>
    <message>
        <source>Добавена в каталога като „%1“</source>
        <translation>Added to the catalogue as “%1”</translation>
    </message>
    <message>
        <source>пропуснати адреси извън камерата: %1</source>
        <translation>addresses left out, not on the camera: %1</translation>
    </message>
    <message>
        <source>; още %1 отговориха, но не са показани (най-много %2)</source>
        <translation>; %1 more answered but are not listed (at most %2)</translation>
    </message>
    <message>
        <source>Камерата не даде адрес на самата себе си</source>
        <translation>The camera gave no address on itself</translation>
    </message>
</context>
<context>
    <name>TFrmShortcuts</name>
    <message>
        <source>Помощ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Find (F4)</source>
        <translation>Find (F4)</translation>
    </message>
    <message>
        <source>Exit (Ctrl+W)</source>
        <translation>Exit (Ctrl+W)</translation>
    </message>
</context>
<context>
    <name>TFrmUserPass</name>
    <message>
        <source>User:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Отказан достъп</source>
        <translation>Access denied</translation>
    </message>
</context>
<context>
    <name>TFrmWebCamera</name>
    <message>
        <source>JPEG компресия за снимка на екрана</source>
        <translation>JPEG compression of snapshots</translation>
    </message>
    <message>
        <source>Формат за снимка на екрана</source>
        <translation>File format of snapshots</translation>
    </message>
    <message>
        <source>Камери:</source>
        <translation>Cameras:</translation>
    </message>
    <message>
        <source>Опресняване</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>JPEG Компресия:</source>
        <translation>JPEG Quality:</translation>
    </message>
    <message>
        <source>Формат:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Save Snapshot</source>
        <translation>Save Snapshot</translation>
    </message>
    <message>
        <source>Bitmap Image (*.bmp)</source>
        <translation>Bitmap Image (*.bmp)</translation>
    </message>
    <message>
        <source>JPEG Image (*.jpg)</source>
        <translation>JPEG Image (*.jpg)</translation>
    </message>
    <message>
        <source>Все още няма кадър от камерата; снимката не е направена.</source>
        <translation>No picture from the camera yet; no snapshot was taken.</translation>
    </message>
</context>
<context>
    <name>TPlayerRoom</name>
    <message>
        <source>свободната памет (%1 MB) не стига за още един плейър.</source>
        <translation>the free memory (%1 MB) is not enough for another player.</translation>
    </message>
    <message>
        <source>програмата вече има %1 нишки при граница %2.</source>
        <translation>the program already has %1 threads, and the limit is %2.</translation>
    </message>
    <message>
        <source>програмата вече има %1 области на паметта при граница %2.</source>
        <translation>the program already has %1 memory areas, and the limit is %2.</translation>
    </message>
</context>
<context>
    <name>TPtzControl</name>
    <message>
        <source>Камерата не може да се управлява: %1</source>
        <translation>The camera cannot be steered: %1</translation>
    </message>
    <message>
        <source>Камерата не тръгна: %1</source>
        <translation>The camera did not start moving: %1</translation>
    </message>
    <message>
        <source>Камерата не спря: %1</source>
        <translation>The camera did not stop: %1</translation>
    </message>
    <message>
        <source>Позициите на камерата не се прочетоха: %1</source>
        <translation>The camera&apos;s positions could not be read: %1</translation>
    </message>
    <message>
        <source>Камерата не отиде на позицията: %1</source>
        <translation>The camera did not go to the position: %1</translation>
    </message>
</context>
<context>
    <name>TPtzPad</name>
    <message>
        <source>Нагоре</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Наляво</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Надясно</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Надолу</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Отдалечи</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Приближи</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Запомнени позиции</source>
        <translation>Stored positions</translation>
    </message>
</context>
<context>
    <name>TWallKeeper</name>
    <message>
        <source>Стена</source>
        <translation>Wall</translation>
    </message>
    <message>
        <source>Запази като…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Име на стената:</source>
        <translation>Name of the wall:</translation>
    </message>
</context>
<context>
    <name>TWallPane</name>
    <message>
        <source>Подпотокът не показа картина до 10 с: остава основният</source>
        <translation>The sub stream showed no picture within 10 s: the main stream stays</translation>
    </message>
    <message>
        <source>Основният поток не показа картина до 10 с: остава подпотокът</source>
        <translation>The main stream showed no picture within 10 s: the sub stream stays</translation>
    </message>
    <message>
        <source>Пуснете камера тук от списъка</source>
        <translation>Drop a camera here from the list</translation>
    </message>
</context>
<context>
    <name>TZeltoApplication</name>
    <message>
        <source>Неочаквана грешка.</source>
        <translation>Unexpected error.</translation>
    </message>
</context>
<context>
    <name>TfrmWall</name>
    <message>
        <source>Стена</source>
        <translation>Wall</translation>
    </message>
    <message>
        <source>Папката за снимки не може да бъде създадена: %1</source>
        <translation>The screenshots folder cannot be created: %1</translation>
    </message>
    <message>
        <source>Махни от стената</source>
        <translation>Remove from the wall</translation>
    </message>
    <message>
        <source>Отвори в раздел</source>
        <translation>Open in a tab</translation>
    </message>
    <message>
        <source>Снимка</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Изглед</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Запълни от списъка</source>
        <translation>Fill from the list</translation>
    </message>
    <message>
        <source>Запази като…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Запазени стени</source>
        <translation>Saved walls</translation>
    </message>
    <message>
        <source>На цял екран (F11)</source>
        <translation>Full screen (F11)</translation>
    </message>
    <message>
        <source>Вход в камерата „%1“</source>
        <translation>Log in to the camera “%1”</translation>
    </message>
    <message>
        <source>Една камера</source>
        <translation>One camera</translation>
    </message>
    <message>
        <source>2 × 2</source>
        <translation>2 × 2</translation>
    </message>
    <message>
        <source>3 × 3</source>
        <translation>3 × 3</translation>
    </message>
    <message>
        <source>4 × 4</source>
        <translation>4 × 4</translation>
    </message>
    <message>
        <source>Една голяма и пет</source>
        <translation>One large and five</translation>
    </message>
    <message>
        <source>Една голяма и седем</source>
        <translation>One large and seven</translation>
    </message>
</context>
<context>
    <name>Tfrmzeltoplayer</name>
    <message>
        <source>Изключване/включване на звука</source>
        <translation>Mute/unmute</translation>
    </message>
    <message>
        <source>Контрол на силата на звука</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Макс възпроизвеждания</source>
        <translation>Max recent</translation>
    </message>
    <message>
        <source>Максимални последни възпроизвеждания</source>
        <translation>Most recent plays to remember</translation>
    </message>
    <message>
        <source>Макс последни възпроизвеждания</source>
        <translation>Max recent plays</translation>
    </message>
    <message>
        <source>Потвърждение на максимални последни възпроизвеждания</source>
        <translation>Confirm the number of recent plays to remember</translation>
    </message>
    <message>
        <source>Последни възпроизвеждания</source>
        <translation>Recent plays</translation>
    </message>
    <message>
        <source>Завъртане</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Мащабиране</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Съотношение на картината</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Помощ / За програмата</source>
        <translation>Help / About</translation>
    </message>
    <message>
        <source>Няма камери.
Добавете камера с бутона „+“ отдолу.</source>
        <translation>No cameras.
Add a camera with the “+” button below.</translation>
    </message>
    <message>
        <source>Запис</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Стоп на записа</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Кожи</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Единичен таб  </source>
        <translation>Single tab  </translation>
    </message>
    <message>
        <source>Възпроизвеждане на видеото на единичен таб</source>
        <translation>Play every video in a single tab</translation>
    </message>
    <message>
        <source>Затваря активния таб</source>
        <translation>Close the active tab</translation>
    </message>
    <message>
        <source>Затваря всички табове</source>
        <translation>Close all tabs</translation>
    </message>
    <message>
        <source>Затваря всички табове освен активния</source>
        <translation>Close all tabs but the active one</translation>
    </message>
    <message>
        <source>Някой от табовете записва. Да се спрат ли записите и да се затворят табовете?</source>
        <translation>A tab is recording. Stop the recordings and close the tabs?</translation>
    </message>
    <message>
        <source>Мащабиране +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Мащабиране -</source>
        <translation>Zoom -</translation>
    </message>
    <message>
        <source>Въведете мащабиране</source>
        <translation>Enter zoom</translation>
    </message>
    <message>
        <source>Нормална позиция</source>
        <translation>Normal position</translation>
    </message>
    <message>
        <source>Завъртете на 90 по часовниковата стрелка</source>
        <translation>Rotate 90° clockwise</translation>
    </message>
    <message>
        <source>Завъртете на 180 по часовниковата стрелка</source>
        <translation>Rotate 180° clockwise</translation>
    </message>
    <message>
        <source>Завъртете на 270 по часовниковата стрелка</source>
        <translation>Rotate 270° clockwise</translation>
    </message>
    <message>
        <source>Отвори файл…</source>
        <translation>Open File…</translation>
    </message>
    <message>
        <source>Отвори адрес…</source>
        <translation>Open Address…</translation>
    </message>
    <message>
        <source>Помощ (F1)</source>
        <translation>Help (F1)</translation>
    </message>
    <message>
        <source>За програмата (F2)</source>
        <translation>About (F2)</translation>
    </message>
    <message>
        <source>Тече запис. Да се спре ли записът и да се затвори програмата?</source>
        <translation>A recording is running. Stop it and close the program?</translation>
    </message>
    <message>
        <source>Получени са %1 адреса за нови табове. Всеки таб е отделен плейър и много табове наведнъж могат да изчерпят паметта на компютъра.

Да се отворят ли всички?</source>
        <translation>%1 addresses came in for new tabs. Each tab is a player of its own, and many tabs at once can use up the computer’s memory.

Open them all?</translation>
    </message>
    <message>
        <source>Видео файлове (%1)</source>
        <translation>Video files (%1)</translation>
    </message>
    <message>
        <source>Всички файлове (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Отвори файл</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Отвори адрес</source>
        <translation>Open Address</translation>
    </message>
    <message>
        <source>Адрес на поток (rtsp://, http://, …):</source>
        <translation>Stream address (rtsp://, http://, …):</translation>
    </message>
    <message>
        <source>„%1“ не е адрес на поток или съществуващ файл.</source>
        <translation>“%1” is neither a stream address nor an existing file.</translation>
    </message>
    <message>
        <source>Всички (%1)</source>
        <translation>All (%1)</translation>
    </message>
    <message>
        <source>Само първите %1</source>
        <translation>Only the first %1</translation>
    </message>
    <message>
        <source>Не са отворени още %1 адреса: %2 Списъкът им е в дневника на програмата.</source>
        <translation>%1 more addresses were not opened: %2 They are listed in the program’s log.</translation>
    </message>
    <message>
        <source>Опитай отново</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Изтриване на последни възпроизвеждания</source>
        <translation>Clear recent plays</translation>
    </message>
    <message>
        <source>Този таб записва. Да се спре ли записът и да се затвори табът?</source>
        <translation>This tab is recording. Stop the recording and close the tab?</translation>
    </message>
    <message>
        <source>Някой от другите табове записва. Да се спрат ли записите и да се затворят табовете?</source>
        <translation>Another tab is recording. Stop the recordings and close the tabs?</translation>
    </message>
    <message>
        <source>Video Files (mp4)</source>
        <translation>Video Files (mp4)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>All Files (*)</translation>
    </message>
    <message>
        <source>Форматът на записа се избира по разширението на името на файла: дайте име с разширение, например .mp4 или .mkv.</source>
        <translation>The recording format is chosen by the file name’s extension: give a name with an extension, such as .mp4 or .mkv.</translation>
    </message>
    <message>
        <source>Zoom </source>
        <translation>Zoom </translation>
    </message>
    <message>
        <source>Enter valid zoom</source>
        <translation>Enter valid zoom</translation>
    </message>
    <message>
        <source>Сила на звука: %1%</source>
        <translation>Volume: %1%</translation>
    </message>
    <message>
        <source>REC %1:%2</source>
        <translation>REC %1:%2</translation>
    </message>
    <message>
        <source>Папка със снимките на екрана</source>
        <translation>Screenshots folder</translation>
    </message>
    <message>
        <source>%1
в папка %2</source>
        <translation>%1
in folder %2</translation>
    </message>
    <message>
        <source>Стена от камери</source>
        <translation>Camera wall</translation>
    </message>
    <message>
        <source>Към нова стена</source>
        <translation>To a new wall</translation>
    </message>
    <message>
        <source>Прозорецът не може да бъде отворен: липсва или е повреден модулът „%1“.
%2</source>
        <translation>The window cannot be opened: the module “%1” is missing or damaged.
%2</translation>
    </message>
    <message>
        <source>Мащаб: %1%</source>
        <translation>Zoom: %1%</translation>
    </message>
    <message>
        <source>Завъртане: %1°</source>
        <translation>Rotation: %1°</translation>
    </message>
    <message>
        <source>Пропорции: %1</source>
        <translation>Aspect ratio: %1</translation>
    </message>
    <message>
        <source>Файлът на записа не може да бъде създаден: проверете папката и правото да се пише в нея.</source>
        <translation>The recording file cannot be made: check the folder and the right to write into it.</translation>
    </message>
    <message>
        <source>Записът не може да започне: дискът е пълен или форматът на файла не побира потока на камерата. Звук G.711 (A-law, µ-law) се пази в .mkv и .mov, не в .mp4.</source>
        <translation>The recording cannot start: the disk is full, or the file&apos;s format cannot hold the camera&apos;s stream. G.711 sound (A-law, µ-law) is kept in .mkv and .mov, not in .mp4.</translation>
    </message>
    <message>
        <source>Няма какво да се запише: камерата още не изпраща поток.</source>
        <translation>Nothing to record: the camera sends no stream yet.</translation>
    </message>
    <message>
        <source>Записът спря: дискът е пълен или във файла не може да се пише.</source>
        <translation>The recording stopped: the disk is full or the file cannot be written.</translation>
    </message>
    <message>
        <source>Записът спря.</source>
        <translation>The recording stopped.</translation>
    </message>
    <message>
        <source>Записва в %1.
Натиснете отново или „Стоп на записа“, за да спрете.</source>
        <translation>Recording into %1.
Press again, or “Stop recording”, to stop.</translation>
    </message>
    <message>
        <source>Хардуерно декодиране</source>
        <translation>Hardware decoding</translation>
    </message>
    <message>
        <source>Снимката на екрана не е направена: папката %1 не приема файлове.</source>
        <translation>No screenshot was taken: the folder %1 takes no files.</translation>
    </message>
    <message>
        <source>Снимката на екрана не е направена: още няма картина.</source>
        <translation>No screenshot was taken: there is no picture yet.</translation>
    </message>
    <message>
        <source>Дискът е пълен: %1. Записът продължава в нов файл, щом там има място.</source>
        <translation>The disk is full: %1. The recording goes on in a new file as soon as there is room.</translation>
    </message>
    <message>
        <source>Дискът има място: записът продължава в %1.</source>
        <translation>The disk has room: the recording goes on in %1.</translation>
    </message>
    <message>
        <source>Файлът не може да бъде възпроизведен: %1</source>
        <translation>The file cannot be played: %1</translation>
    </message>
</context>
<context>
    <name>UiTexts</name>
    <message>
        <source>Възпроизвеждане</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>На цял екран</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Снимка на екрана</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Изход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Добавяне</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Търси</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Web камера</source>
        <translation>Web camera</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>По подразбиране</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>VideoOutput</name>
    <message>
        <source>Изход на картината</source>
        <translation>Video output</translation>
    </message>
    <message>
        <source>автоматично: OpenGL с видеокарта, иначе X11 или XVideo</source>
        <translation>automatic: OpenGL with a graphics card, otherwise X11 or XVideo</translation>
    </message>
    <message>
        <source>OpenGL (gpu)</source>
        <translation>OpenGL (gpu)</translation>
    </message>
    <message>
        <source>X11, обща памет, без видеокарта</source>
        <translation>X11, shared memory, no graphics card</translation>
    </message>
    <message>
        <source>XVideo</source>
        <translation>XVideo</translation>
    </message>
</context>
<context>
    <name>zelto::TCameraQuery</name>
    <message>
        <source>Не сте въвели Име.</source>
        <translation>You have not entered a Name.</translation>
    </message>
    <message>
        <source>Не сте въвели ширина.</source>
        <translation>You have not entered a width.</translation>
    </message>
    <message>
        <source>Не сте въвели височина.</source>
        <translation>You have not entered a height.</translation>
    </message>
    <message>
        <source>Не сте въвели URL.</source>
        <translation>You have not entered a URL.</translation>
    </message>
    <message>
        <source>Вече има такова Име</source>
        <translation>That Name is taken already</translation>
    </message>
    <message>
        <source>Записът вече не съществува в базата.</source>
        <translation>The record no longer exists in the database.</translation>
    </message>
    <message>
        <source>В базата има повече от един запис с това Име.</source>
        <translation>The database has more than one record with this Name.</translation>
    </message>
</context>
<context>
    <name>zelto::WallStore</name>
    <message>
        <source>не е описание на стени</source>
        <translation>it does not describe walls</translation>
    </message>
    <message>
        <source>Файлът със стените „%1“ е повреден (%2) и е преместен в „%3“. Стените започват празни.</source>
        <translation>The walls file “%1” is damaged (%2) and was moved to “%3”. The walls start empty.</translation>
    </message>
    <message>
        <source>Файлът със стените „%1“ е повреден (%2).</source>
        <translation>The walls file “%1” is damaged (%2).</translation>
    </message>
    <message>
        <source>Стените не бяха записани в „%1“: %2</source>
        <translation>The walls could not be saved to “%1”: %2</translation>
    </message>
    <message>
        <source>няма права за достъп</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>дискът е пълен</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>файловата система е само за четене</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>на мястото на файла има папка</source>
        <translation>a folder stands in the file’s place</translation>
    </message>
    <message>
        <source>папката липсва</source>
        <translation>the folder is missing</translation>
    </message>
    <message>
        <source>системна грешка %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <source>символна връзка е, а не файл</source>
        <translation>it is a symbolic link, not a file</translation>
    </message>
    <message>
        <source>не е обикновен файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>по-голям е от %1 MB</source>
        <translation>it is larger than %1 MB</translation>
    </message>
    <message>
        <source>Във файла със стените „%1“ има записи, които не са стени (%2), и те са пропуснати; файлът е запазен като „%3“.</source>
        <translation>The walls file “%1” has entries that are not walls (%2); they were left out and the file was kept as “%3”.</translation>
    </message>
    <message>
        <source>Във файла със стените „%1“ има записи, които не са стени (%2), и те са пропуснати.</source>
        <translation>The walls file “%1” has entries that are not walls (%2); they were left out.</translation>
    </message>
    <message>
        <source>Каталогът не е отворен</source>
        <translation>The catalogue is not open</translation>
    </message>
</context>
</TS>
