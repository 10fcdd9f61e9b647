#pragma once

#include "settings/mainsettings.h"
#include "settings/result.h"

#include <QString>
#include <QVariant>
#include <Qt>

#include <functional>
#include <memory>

class QSettings;

namespace zelto {

// The per-user settings key: QSettings("Tavo Software", "zelto") (an INI file in the user's
// configuration folder), or a given INI file. Every operation opens the store, reads or writes,
// and lets it go. Reads take the default of an absent value and never write it back; a value of
// the wrong type (text where a number belongs) is handed to the bad-value handler and a write the
// store refuses is a failed result, both with a message naming the file.
class RegistrySettings {
public:
    RegistrySettings();
    explicit RegistrySettings(const QString& sIniPath);

    // A value of the wrong type is handed to the handler and read as its default.
    using BadValueHandler = std::function<void(const QString& sError)>;
    RegistrySettings& onBadValue(BadValueHandler fnHandler);

    QString ReadRegHardwareDecoding() const;
    Result<void> WriteRegHardwareDecoding(const QString& Decoding) const;
    // One of videoOutputChoices(); anything else is a bad value, read as "auto".
    QString ReadRegVideoOutput() const;
    Result<void> WriteRegVideoOutput(const QString& sOutput) const;
    QString ReadRegStyle() const;
    Result<void> WriteRegStyle(const QString& sSkinName) const;
    WindowGeometry ReadRegWindowState() const;
    // nOuterHeight and nOuterWidth as the window has them now, stored at 96 dots per inch.
    Result<void> WriteRegWindowState(int nWindowState, int nOuterHeight, int nOuterWidth, double fScale) const;
    bool ReadRegSingleTab() const;
    Result<void> WriteRegSingleTab(bool bSingleTab) const;
    int ReadRegMaxRecentFiles() const;
    Result<void> WriteRegMaxRecentFiles(int nMaxRecent) const;
    // A bound below 1 is as bad as text: it would ask about every single address.
    int ReadRegMaxTabsAtOnce() const;
    static constexpr int kMaxTabsAtOnceLimit = 1000;
    Result<void> WriteRegMaxTabsAtOnce(int nMaxTabs) const;
    // Not offered in the window; a hand-set value outside 1..kMaxRecordSegmentSeconds is a bad value.
    int ReadRegRecordSegmentSeconds() const;
    Result<void> WriteRegRecordSegmentSeconds(int nSeconds) const;
    static constexpr int kMaxRecordSegmentSeconds = 24 * 60 * 60;
    // How fast a moving camera turns and zooms, in percent of its fastest (1..100); not offered in the window.
    int ReadRegPtzSpeed() const;
    Result<void> WriteRegPtzSpeed(int nPercent) const;
    static constexpr int kDefaultPtzSpeed = 50;
    // The folder the last recording went into; empty before the first.
    QString ReadRegRecordFolder() const;
    Result<void> WriteRegRecordFolder(const QString& sFolder) const;
    // Not offered in the window: "RtspReader" = "libmpv" has libmpv read rtsp:// and rtsps:// itself
    // instead of GStreamer, which hands libmpv whole frames a frame interval sooner (and records them
    // itself, with their decoding times); for comparison or when a camera does not play otherwise. The
    // environment variable ZELTO_RTSP_READER, read once, overrides it. Anything but "gstreamer" or
    // "libmpv" is a bad value, read as "gstreamer".
    bool ReadRegGStreamerReadsRtsp() const;
    // Not offered in the window: "RtspTransport" forces how both readers have RTSP streams sent:
    // "tcp" (interleaved in the RTSP connection), "udp", "multicast"; "auto", the default, tries TCP
    // first and then every transport. Read in lower case; anything else is a bad value, read as "auto".
    QString ReadRegRtspTransport() const;

    // Every read, in the start-up order; Scale stays as given.
    MainSettings readAll(double fScale) const;

    // The stored state code of a window, and the window states a code asks for (the current states
    // for a code outside 0..2). Minimised wins over maximised, as the window shows it.
    static int windowStateCode(Qt::WindowStates states);
    static Qt::WindowStates windowStatesFor(int nCode, Qt::WindowStates current);
    // The outer size to give the window at fScale, and the size to store for one it has.
    static int toScreenPixels(int nStored, double fScale);
    static int toStoredPixels(int nScreen, double fScale);

private:
    std::unique_ptr<QSettings> open() const;
    QString readText(const QString& sName, const QString& sDefault) const;
    int readInteger(const QString& sName, int nDefault) const;
    int readIntegerWithin(const QString& sName, int nDefault, int nMin, int nMax) const;
    // A value that cannot be used, for the bad-value handler; the caller then takes the default.
    void badValue(const QString& sError) const;
    Result<void> write(const QString& sName, const QVariant& value) const;

    QString m_sIniPath; // empty: the organisation/application store
    BadValueHandler m_fnBadValue;
};

} // namespace zelto
