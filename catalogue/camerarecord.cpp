/*
 * Describes the catalogue columns in one table and gives access to a CameraRecord by field instead
 * of by member. A column name goes through byName() to a TCameraField, and that value then picks
 * the member in the text and integer getters and setters. The four accessors convert between text
 * and numbers, so a caller can treat a row as all text whatever type the column has. The table and
 * the switches have to change together when a column is added.
 */
#include "catalogue/camerarecord.h"

#include <QCoreApplication>

namespace zelto {

bool CameraRecord::operator==(const CameraRecord& o) const
{
    // Every member takes part, so a new one has to be added here too, or two rows that differ only
    // in it count as equal. Text is compared with regard to letter case.
    return NAME == o.NAME && PROTOCOL == o.PROTOCOL && URL == o.URL && username == o.username &&
        password == o.password && width == o.width && height == o.height && COMMENT == o.COMMENT &&
        SUBSTREAM == o.SUBSTREAM && ONVIF == o.ONVIF;
}

const std::array<TCameraFieldInfo, CameraFields::Count>& CameraFields::all()
{
    // Entries stand in enumerator order, because info() uses the enumerator's value as the index:
    // Url is 2 and is the third entry. The labels are only marked for translation here; whoever
    // shows one has to translate it in the "CameraFields" context.
    static const std::array<TCameraFieldInfo, Count> fields = {{
        {TCameraField::Name, "NAME", QT_TRANSLATE_NOOP("CameraFields", "Име"), 30, 256, false},
        {TCameraField::Protocol, "PROTOCOL", QT_TRANSLATE_NOOP("CameraFields", "Протокол"), 10, 10, false},
        {TCameraField::Url, "URL", QT_TRANSLATE_NOOP("CameraFields", "URL"), 50, 1024, false},
        {TCameraField::Username, "username", QT_TRANSLATE_NOOP("CameraFields", "Потребител"), 20, 256, false},
        {TCameraField::Password, "password", QT_TRANSLATE_NOOP("CameraFields", "Парола"), 20, 256, false},
        {TCameraField::Width, "width", QT_TRANSLATE_NOOP("CameraFields", "Ширина"), 0, 0, true},
        {TCameraField::Height, "height", QT_TRANSLATE_NOOP("CameraFields", "Височина"), 0, 0, true},
        {TCameraField::Comment, "COMMENT", QT_TRANSLATE_NOOP("CameraFields", "Забележка"), 50, 500, false},
        {TCameraField::SubStream, "SUBSTREAM", QT_TRANSLATE_NOOP("CameraFields", "Подпоток"), 50, 1024, false},
        {TCameraField::Onvif, "ONVIF", QT_TRANSLATE_NOOP("CameraFields", "ONVIF"), 0, 1024, false},
    }};
    return fields;
}

const TCameraFieldInfo& CameraFields::info(TCameraField field)
{
    return all()[static_cast<size_t>(field)];
}

std::optional<TCameraField> CameraFields::byName(const QString& name)
{
    for (const auto& f : all()) {
        // The whole name has to match, letter case aside: "Username" finds username, while " url"
        // with its leading space finds nothing.
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.field;
    }
    return std::nullopt;
}

QString CameraFields::text(const CameraRecord& row, TCameraField field)
{
    switch (field) {
    case TCameraField::Name:
        return row.NAME;
    case TCameraField::Protocol:
        return row.PROTOCOL;
    case TCameraField::Url:
        return row.URL;
    case TCameraField::Username:
        return row.username;
    case TCameraField::Password:
        return row.password;
    case TCameraField::Width:
        return QString::number(row.width);
    case TCameraField::Height:
        return QString::number(row.height);
    case TCameraField::Comment:
        return row.COMMENT;
    case TCameraField::SubStream:
        return row.SUBSTREAM;
    case TCameraField::Onvif:
        return row.ONVIF;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
}

int CameraFields::integer(const CameraRecord& row, TCameraField field)
{
    switch (field) {
    case TCameraField::Width:
        return row.width;
    case TCameraField::Height:
        return row.height;
    default:
        // A text field is parsed as a decimal number: " 554 " gives 554, and "rtsp" or an empty
        // text gives 0.
        return text(row, field).trimmed().toInt();
    }
}

void CameraFields::setText(CameraRecord& row, TCameraField field, const QString& value)
{
    switch (field) {
    case TCameraField::Name:
        row.NAME = value;
        break;
    case TCameraField::Protocol:
        row.PROTOCOL = value;
        break;
    case TCameraField::Url:
        row.URL = value;
        break;
    case TCameraField::Username:
        row.username = value;
        break;
    case TCameraField::Password:
        row.password = value;
        break;
    case TCameraField::Width:
        // Text that is no number still overwrites the old value: "1920 " stores 1920, but "1920px"
        // stores 0.
        row.width = value.trimmed().toInt();
        break;
    case TCameraField::Height:
        row.height = value.trimmed().toInt();
        break;
    case TCameraField::Comment:
        row.COMMENT = value;
        break;
    case TCameraField::SubStream:
        row.SUBSTREAM = value;
        break;
    case TCameraField::Onvif:
        row.ONVIF = value;
        break;
    }
}

void CameraFields::setInteger(CameraRecord& row, TCameraField field, int value)
{
    switch (field) {
    case TCameraField::Width:
        row.width = value;
        break;
    case TCameraField::Height:
        row.height = value;
        break;
    default:
        setText(row, field, QString::number(value));
        break;
    }
}

} // namespace zelto
