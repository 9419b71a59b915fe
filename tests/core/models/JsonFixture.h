#pragma once

#include "models/JsonReaders.h"

#include <QByteArray>
#include <QMetaType>

Q_DECLARE_METATYPE(tavik::Json)

namespace tavik::test {

// Fixtures are written with single quotes (readable, and safe for moc);
// they become JSON's double quotes here.
inline Json j(const char *text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace tavik::test
