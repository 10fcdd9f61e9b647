#pragma once

#include "catalogue/camerarecord.h"
#include "onvif/onvifclient.h"
#include "settings/result.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace zelto {

class TCameraQuery;

// What a found device becomes in the catalogue.
struct TOnvifImport {
    QString name; // as the device calls itself; made unique on adding
    QUrl deviceAddress;
    QString user;
    QString password;
    QList<TOnvifProfile> profiles; // largest first, with their stream addresses
};

// The catalogue row of a device: the largest profile's address and size, the smallest profile's address
// as the sub stream (both without a login: the row's user and password go with either), the device address.
CameraRecord OnvifCameraRecord(const TOnvifImport& device);
// sName, or "sName (2)", "sName (3)", … : the first that no row of the catalogue has.
QString UniqueCameraName(const TCameraQuery& query, const QString& sName);
// True when a row of the catalogue was added from this device.
bool CatalogueHasDevice(const TCameraQuery& query, const QUrl& deviceAddress);
// Adds the row and writes it; the name it got, or why it was not added (nothing is left pending).
Result<QString> AddOnvifCamera(TCameraQuery& query, const TOnvifImport& device);

} // namespace zelto
