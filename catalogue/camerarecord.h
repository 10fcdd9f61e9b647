#pragma once

#include <QString>

#include <array>
#include <optional>

namespace zelto {

// One row of the catalogue table `zelto`, with the password in plain text.
// Null text reads as "" and null integers as 0.
struct CameraRecord {
    QString NAME;
    QString PROTOCOL;
    QString URL;
    QString username;
    QString password;
    int width = 0;
    int height = 0;
    QString COMMENT;
    // The address of the camera's second, lower-resolution stream; empty when it has none.
    QString SUBSTREAM;
    // The device service address of an ONVIF camera (for PTZ and for reading its addresses again);
    // empty for a camera added by hand.
    QString ONVIF = QString();

    bool operator==(const CameraRecord& o) const;
    bool operator!=(const CameraRecord& o) const { return !(*this == o); }
};

// The columns of the table, in table order. SubStream and Onvif came later: a file that cannot take them
// opens without them.
enum class TCameraField { Name, Protocol, Url, Username, Password, Width, Height, Comment, SubStream, Onvif };

struct TCameraFieldInfo {
    TCameraField field;
    const char* name;  // the column name as the table spells it
    const char* label; // what a grid or list shows as the column title, before translation
    int displayWidth;  // in characters, 0 when no view shows the field
    int declaredWidth; // Char(n) of the table, 0 for integers
    bool isInteger;
};

class CameraFields {
public:
    static constexpr int Count = 10;
    static const std::array<TCameraFieldInfo, Count>& all();
    static const TCameraFieldInfo& info(TCameraField field);
    // "protocol", "url" and "Name" find PROTOCOL, URL and NAME.
    static std::optional<TCameraField> byName(const QString& name);

    static QString text(const CameraRecord& row, TCameraField field);
    static int integer(const CameraRecord& row, TCameraField field);
    // Integer fields take the text's number (0 when it is none); text fields take the text.
    static void setText(CameraRecord& row, TCameraField field, const QString& value);
    static void setInteger(CameraRecord& row, TCameraField field, int value);
};

} // namespace zelto
