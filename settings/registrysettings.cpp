/*
 * Reads and writes the user's settings one named value at a time and converts window sizes between
 * stored and screen pixels. The public reads go through readText() or readInteger(), the writes
 * through write(), and both take a fresh QSettings from open(), so no setting is cached in the
 * object. Its own state is the file path and the bad-value handler, which has to be set before the
 * first read whose complaint should reach it. Ranges and allowed words are checked on reading
 * only: a write stores what it is given, and an unusable value shows up at the next read as a
 * complaint plus the default.
 */
#include "settings/registrysettings.h"

#include "settings/logcategories.h"
#include "settings/scaling.h"
#include "settings/settingchoices.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <limits>

namespace zelto {

namespace {

// These names are the keys in the user's store. Renaming one leaves the old value unread, and the
// setting falls back to its default.
const QString kHardwareDecoding = QStringLiteral("HardwareDecoding");
const QString kStyle = QStringLiteral("Style");
const QString kWindowState = QStringLiteral("WindowState");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");
const QString kSingleTab = QStringLiteral("SingleTab");
const QString kMaxRecentFiles = QStringLiteral("MAX_RECENT_FILES");
const QString kMaxTabsAtOnce = QStringLiteral("MAX_TABS_AT_ONCE");
const QString kRecordSegmentSeconds = QStringLiteral("RecordSegmentSeconds");
const QString kPtzSpeed = QStringLiteral("PtzSpeed");
const QString kRecordFolder = QStringLiteral("RecordFolder");
const QString kRtspReader = QStringLiteral("RtspReader");
const QString kRtspReaderGStreamer = QStringLiteral("gstreamer");
const QString kRtspReaderLibmpv = QStringLiteral("libmpv");
const QString kVideoOutput = QStringLiteral("VideoOutput");
const QString kRtspTransport = QStringLiteral("RtspTransport");
// The first choice doubles as the default. The words must be lower case, because the stored text
// is lowered before it is looked up here.
const QStringList kRtspTransportChoices = {
    QStringLiteral("auto"), QStringLiteral("tcp"), QStringLiteral("udp"), QStringLiteral("multicast")};

const MainSettings kDefaults;

QString notAnInteger(const QString& sName, const QString& sText, const QString& sFile)
{
    return QCoreApplication::translate("RegistrySettings", "Настройката „%1“ не е цяло число („%2“) в „%3“.")
        .arg(sName, sText, sFile);
}

QString outOfRange(const QString& sName, int nValue, int nMin, int nMax, const QString& sFile)
{
    // Each arg() fills the lowest-numbered marker left, so the calls follow the markers and not
    // the parameters: the limits come before the value. The path goes last, so a "%1" inside it is
    // not taken for a marker.
    return QCoreApplication::translate("RegistrySettings", "Настройката „%1“ трябва да е между %2 и %3 („%4“) в „%5“.")
        .arg(sName)
        .arg(nMin)
        .arg(nMax)
        .arg(nValue)
        .arg(sFile);
}

} // namespace

RegistrySettings::RegistrySettings() = default;

// An empty path selects the per-user store, as the default constructor does.
RegistrySettings::RegistrySettings(const QString& sIniPath) : m_sIniPath(sIniPath)
{
}

// Replaces the handler set before; an empty one sends complaints to the log. Returns the object so
// that calls can be chained.
RegistrySettings& RegistrySettings::onBadValue(BadValueHandler fnHandler)
{
    m_fnBadValue = std::move(fnHandler);
    return *this;
}

std::unique_ptr<QSettings> RegistrySettings::open() const
{
    if (m_sIniPath.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    return std::make_unique<QSettings>(m_sIniPath, QSettings::IniFormat);
}

QString RegistrySettings::readText(const QString& sName, const QString& sDefault) const
{
    const std::unique_ptr<QSettings> store = open();
    // Asks whether the key exists, not whether its text is empty: a value stored as "" comes back
    // as "" and not as the default.
    if (!store->contains(sName))
        return sDefault;
    const QVariant value = store->value(sName);
    // An unquoted comma makes the INI reader split the text into a list; it was one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int RegistrySettings::readInteger(const QString& sName, int nDefault) const
{
    const std::unique_ptr<QSettings> store = open();
    if (!store->contains(sName))
        return nDefault;
    const QVariant value = store->value(sName);
    // Joined again so that the complaint shows the text as it was: "1,5" arrives as a list of two,
    // becomes "1,5" and is refused as a whole number.
    const QString sText =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
    bool bOk = false;
    // bOk is also false for empty text and for a number too large for int, so both are reported
    // and read as the default.
    const int nValue = sText.trimmed().toInt(&bOk);
    if (bOk)
        return nValue;
    badValue(notAnInteger(sName, sText, store->fileName()));
    return nDefault;
}

int RegistrySettings::readIntegerWithin(const QString& sName, int nDefault, int nMin, int nMax) const
{
    // Text that is no number has already been reported by readInteger(), which returns nDefault.
    // That default must lie within nMin..nMax, or an absent value would be reported as out of
    // range.
    const int nValue = readInteger(sName, nDefault);
    if (nValue >= nMin && nValue <= nMax)
        return nValue;
    badValue(outOfRange(sName, nValue, nMin, nMax, open()->fileName()));
    // The value is not clamped: a PtzSpeed of 150 gives the default 50, not 100.
    return nDefault;
}

void RegistrySettings::badValue(const QString& sError) const
{
    if (m_fnBadValue)
        m_fnBadValue(sError);
    else
        qCWarning(lcSettings).noquote() << sError; // nobody shows it: the log still has it
}

Result<void> RegistrySettings::write(const QString& sName, const QVariant& value) const
{
    const std::unique_ptr<QSettings> store = open();
    store->setValue(sName, value);
    // setValue() changes only the copy in memory. Without sync() here, status() could not yet tell
    // that the file refuses the write.
    store->sync();
    if (store->status() != QSettings::NoError)
        return Failure{
            QCoreApplication::translate("RegistrySettings", "Настройката „%1“ не може да бъде записана в „%2“.")
                .arg(sName, store->fileName())};
    return {};
}

QString RegistrySettings::ReadRegHardwareDecoding() const
{
    return linuxHardwareDecoding(readText(kHardwareDecoding, kDefaults.HardwareDecoding));
}
Result<void> RegistrySettings::WriteRegHardwareDecoding(const QString& Decoding) const
{
    return write(kHardwareDecoding, Decoding);
}
QString RegistrySettings::ReadRegVideoOutput() const
{
    const QString sOutput = readText(kVideoOutput, kDefaults.VideoOutput);
    if (videoOutputChoices().contains(sOutput))
        return sOutput;
    badValue(QCoreApplication::translate("RegistrySettings", "Настройката „%1“ трябва да е една от %2 („%3“) в „%4“.")
                 .arg(kVideoOutput, videoOutputChoices().join(QStringLiteral(", ")), sOutput, open()->fileName()));
    return kDefaults.VideoOutput;
}
Result<void> RegistrySettings::WriteRegVideoOutput(const QString& sOutput) const
{
    return write(kVideoOutput, sOutput);
}
QString RegistrySettings::ReadRegStyle() const
{
    return readText(kStyle, kDefaults.SkinName);
}
Result<void> RegistrySettings::WriteRegStyle(const QString& sSkinName) const
{
    return write(kStyle, sSkinName);
}
bool RegistrySettings::ReadRegSingleTab() const
{
    // Any whole number other than 0 means true, so 2 does as well.
    return readInteger(kSingleTab, kDefaults.SingleTab ? 1 : 0) != 0;
}
Result<void> RegistrySettings::WriteRegSingleTab(bool bSingleTab) const
{
    // Stored as a number because a bool would be written as "true", which readInteger() refuses.
    return write(kSingleTab, bSingleTab ? 1 : 0);
}
int RegistrySettings::ReadRegMaxRecentFiles() const
{
    // No range applies here: zero or a negative number reaches the caller as stored.
    return readInteger(kMaxRecentFiles, kDefaults.MAX_RECENT);
}
Result<void> RegistrySettings::WriteRegMaxRecentFiles(int nMaxRecent) const
{
    return write(kMaxRecentFiles, nMaxRecent);
}
Result<void> RegistrySettings::WriteRegMaxTabsAtOnce(int nMaxTabs) const
{
    return write(kMaxTabsAtOnce, nMaxTabs);
}

int RegistrySettings::ReadRegMaxTabsAtOnce() const
{
    return readIntegerWithin(kMaxTabsAtOnce, kDefaults.MAX_TABS_AT_ONCE, 1, kMaxTabsAtOnceLimit);
}

int RegistrySettings::ReadRegRecordSegmentSeconds() const
{
    return readIntegerWithin(kRecordSegmentSeconds, kDefaults.RecordSegmentSeconds, 1, kMaxRecordSegmentSeconds);
}
Result<void> RegistrySettings::WriteRegRecordSegmentSeconds(int nSeconds) const
{
    return write(kRecordSegmentSeconds, nSeconds);
}
int RegistrySettings::ReadRegPtzSpeed() const
{
    return readIntegerWithin(kPtzSpeed, kDefaultPtzSpeed, 1, 100);
}
Result<void> RegistrySettings::WriteRegPtzSpeed(int nPercent) const
{
    return write(kPtzSpeed, nPercent);
}
QString RegistrySettings::ReadRegRecordFolder() const
{
    return readText(kRecordFolder, QString());
}
Result<void> RegistrySettings::WriteRegRecordFolder(const QString& sFolder) const
{
    return write(kRecordFolder, sFolder);
}

bool RegistrySettings::ReadRegGStreamerReadsRtsp() const
{
    // Static, so a change to the environment during the run goes unnoticed. A variable holding
    // only spaces counts as unset.
    static const QString sFromEnvironment = qEnvironmentVariable("ZELTO_RTSP_READER").trimmed().toLower();
    const bool bFromEnvironment = !sFromEnvironment.isEmpty();
    const QString sChoice =
        bFromEnvironment ? sFromEnvironment : readText(kRtspReader, kRtspReaderGStreamer).trimmed().toLower();
    if (sChoice != kRtspReaderGStreamer && sChoice != kRtspReaderLibmpv) {
        badValue(QCoreApplication::translate("RegistrySettings", "Настройката „%1“ трябва да е „%2“ или „%3“ („%4“).")
                     .arg(bFromEnvironment ? QStringLiteral("ZELTO_RTSP_READER") : kRtspReader, kRtspReaderGStreamer,
                         kRtspReaderLibmpv, sChoice));
        return true;
    }
    return sChoice == kRtspReaderGStreamer;
}

QString RegistrySettings::ReadRegRtspTransport() const
{
    // " TCP " is accepted as "tcp", and a complaint shows the trimmed, lowered text.
    const QString sChoice = readText(kRtspTransport, kRtspTransportChoices.first()).trimmed().toLower();
    if (kRtspTransportChoices.contains(sChoice))
        return sChoice;
    badValue(QCoreApplication::translate("RegistrySettings", "Настройката „%1“ трябва да е една от %2 („%3“) в „%4“.")
                 .arg(kRtspTransport, kRtspTransportChoices.join(QStringLiteral(", ")), sChoice, open()->fileName()));
    return kRtspTransportChoices.first();
}

WindowGeometry RegistrySettings::ReadRegWindowState() const
{
    WindowGeometry geometry;
    geometry.WindowState = readInteger(kWindowState, kDefaults.Window.WindowState);
    geometry.Height = readInteger(kHeight, kDefaults.Window.Height);
    // A width that is absent or unreadable leaves the default, which the window may widen.
    const int nNoWidth = std::numeric_limits<int>::min();
    const int nWidth = readInteger(kWidth, nNoWidth);
    // Only the lowest int stands for "no width"; a stored 0 or negative width still counts as
    // stored.
    geometry.WidthStored = nWidth != nNoWidth;
    if (geometry.WidthStored)
        geometry.Width = nWidth;
    return geometry;
}

// Stops at the first failure, so values written before it stay: a failed height leaves the new
// state beside the old height and width. The state code is not scaled.
Result<void> RegistrySettings::WriteRegWindowState(
    int nWindowState, int nOuterHeight, int nOuterWidth, double fScale) const
{
    for (const auto& [sName, value] : {std::pair<QString, int>(kWindowState, nWindowState),
             std::pair<QString, int>(kHeight, toStoredPixels(nOuterHeight, fScale)),
             std::pair<QString, int>(kWidth, toStoredPixels(nOuterWidth, fScale))}) {
        if (Result<void> written = write(sName, value); !written.ok())
            return written;
    }
    return {};
}

// Runs separate reads, so the handler may be called several times. Window sizes stay in stored
// pixels, to be converted with toScreenPixels(). PtzSpeed, RecordFolder, RtspReader and
// RtspTransport are not read here.
MainSettings RegistrySettings::readAll(double fScale) const
{
    MainSettings settings;
    settings.Scale = fScale;
    settings.HardwareDecoding = ReadRegHardwareDecoding();
    settings.SkinName = ReadRegStyle();
    settings.Window = ReadRegWindowState();
    settings.SingleTab = ReadRegSingleTab();
    settings.MAX_RECENT = ReadRegMaxRecentFiles();
    settings.MAX_TABS_AT_ONCE = ReadRegMaxTabsAtOnce();
    settings.RecordSegmentSeconds = ReadRegRecordSegmentSeconds();
    settings.VideoOutput = ReadRegVideoOutput();
    return settings;
}

int RegistrySettings::windowStateCode(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    // A window that is only full screen also gets 0 and is therefore restored as a normal one.
    return 0;
}

Qt::WindowStates RegistrySettings::windowStatesFor(int nCode, Qt::WindowStates current)
{
    switch (nCode) {
    case 0:
        return Qt::WindowNoState;
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return current;
    }
}

int RegistrySettings::toScreenPixels(int nStored, double fScale)
{
    // At scale 1.25 a stored 601 gives 751.25, so 751 on screen; toStoredPixels() turns that into
    // 600.8 and stores 601 again.
    return roundHalfEven(nStored * fScale);
}

int RegistrySettings::toStoredPixels(int nScreen, double fScale)
{
    // A scale of zero or below cannot be divided by sensibly, so the size is then stored
    // unchanged.
    return fScale > 0 ? roundHalfEven(nScreen / fScale) : nScreen;
}

} // namespace zelto
