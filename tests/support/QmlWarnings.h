#pragma once

#include <QRegularExpression>
#include <QtTest>

namespace tavik::test {

// Every warning that one of our own QML modules prints (a TypeError, a
// binding loop, an unknown property) fails the running test, so none can
// pass unseen; Qt's own and the platform's messages are left alone. Call it
// from the test's init().
inline void failOnOwnQmlWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Tavik/")));
}

} // namespace tavik::test
