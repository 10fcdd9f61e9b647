/*
 * Turns a device found on the network into a catalogue row and writes it. AddOnvifCamera drives
 * the work: it checks the stream addresses, has OnvifCameraRecord build the row, takes a free name
 * from UniqueCameraName, then appends, fills and posts through the query. CatalogueHasDevice
 * compares the same text form of the device address that OnvifCameraRecord stores, so the two have
 * to change together.
 */
#include "onvif/onvifimport.h"

#include "catalogue/cameraquery.h"
#include "onvif/onvifaddress.h"
#include "onvif/onvifxml.h"
#include "settings/urluserinfo.h"

#include <QSet>

namespace zelto {

CameraRecord OnvifCameraRecord(const TOnvifImport& device)
{
    CameraRecord row;
    row.NAME = device.name;
    row.PROTOCOL = QStringLiteral("rtsp");
    row.username = device.user;
    row.password = device.password;
    row.ONVIF = device.deviceAddress.toString(QUrl::RemoveUserInfo);
    if (device.profiles.isEmpty())
        return row;
    // Relies on the list's order: of profiles 1920, 1280 and 640 wide, 1920 becomes the main
    // stream, 640 the sub stream, and 1280 is dropped.
    const TOnvifProfile& main = device.profiles.first();
    // The credentials live in their own columns; an address from the camera might carry some too.
    row.URL = UrlUserInfo(main.streamUri).withUserInfo(QString(), QString());
    row.width = main.width;
    row.height = main.height;
    // The sub stream takes the row's login when it plays, as the main stream does.
    if (device.profiles.size() > 1)
        row.SUBSTREAM = UrlUserInfo(device.profiles.last().streamUri).withUserInfo(QString(), QString());
    return row;
}

QString UniqueCameraName(const TCameraQuery& query, const QString& sName)
{
    QSet<QString> taken;
    for (int i = 0; i < query.recordCount(); ++i)
        taken.insert(query.record(i).NAME);
    QString name = sName;
    // With "Gate" and "Gate (2)" taken this ends at "Gate (3)"; a free name is kept as it is.
    for (int n = 2; taken.contains(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(sName).arg(n);
    return name;
}

bool CatalogueHasDevice(const TCameraQuery& query, const QUrl& deviceAddress)
{
    const QString address = deviceAddress.toString(QUrl::RemoveUserInfo);
    for (int i = 0; i < query.recordCount(); ++i) {
        if (!query.record(i).ONVIF.isEmpty() && query.record(i).ONVIF == address)
            return true;
    }
    return false;
}

Result<QString> AddOnvifCamera(TCameraQuery& query, const TOnvifImport& device)
{
    // Only a stream of the device itself becomes a camera: never a file or another host.
    for (const TOnvifProfile& profile : device.profiles) {
        if (!onvif::isStreamAddress(QUrl(profile.streamUri), device.deviceAddress.host()))
            return Failure{onvif::MsgNoStreamOnDevice({QUrl(profile.streamUri).toString(QUrl::RemoveUserInfo)})};
    }
    // The loop above lets an empty list through.
    if (device.profiles.isEmpty())
        return Failure{onvif::MsgNoStreamOnDevice({})};
    CameraRecord row = OnvifCameraRecord(device);
    row.NAME = UniqueCameraName(query, row.NAME);
    // Checked before the append, so a row that fails leaves nothing to cancel.
    if (const auto failed = TCameraQuery::firstFailedCheck(row))
        return Failure{failed->message};
    if (!query.append())
        return Failure{TCameraQuery::MsgRowGone()};
    for (const TCameraFieldInfo& info : CameraFields::all()) {
        if (query.storesField(info.field))
            query.setField(info.field, CameraFields::text(row, info.field));
    }
    if (Result<void> posted = query.post(); !posted.ok()) {
        // Without this the appended row would stay pending in the query.
        query.cancel();
        return Failure{posted.error()};
    }
    return row.NAME;
}

} // namespace zelto
