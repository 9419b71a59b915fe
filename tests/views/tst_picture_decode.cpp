// The pixel budget of pictures from outside input: the size each is decoded
// at, and the pictures that are not decoded at all.
#include "views/PictureDecode.h"
#include "PictureServer.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

using namespace tavik;

class TestPictureDecode : public QObject {
    Q_OBJECT
private slots:
    void decodeSize_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shapeHeight");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("huge square to its box") << QSize(5600, 5600) << 472 << 0 << QSize(472, 472);
        QTest::newRow("never enlarged") << QSize(200, 100) << 472 << 0 << QSize(200, 100);
        QTest::newRow("wide to the box width") << QSize(4000, 1000) << 1280 << 0 << QSize(1280, 320);
        QTest::newRow("shaped box covered") << QSize(1000, 2000) << 256 << 256 << QSize(256, 512);
        QTest::newRow("shaped box not enlarged") << QSize(100, 100) << 256 << 360 << QSize(100, 100);
        // At the box's width it would still be 472 × 1,400,000 pixels.
        QTest::newRow("absurdly tall, capped in pixels") << QSize(100, 296'000) << 472 << 0 << QSize(100, 296'000);
        QTest::newRow("ten billion claimed") << QSize(100000, 100000) << 472 << 0 << QSize();
        QTest::newRow("no size known") << QSize() << 472 << 0 << QSize();
        QTest::newRow("no box") << QSize(100, 100) << 0 << 0 << QSize();
    }
    void decodeSize()
    {
        QFETCH(QSize, natural);
        QFETCH(int, width);
        QFETCH(int, shapeHeight);
        QFETCH(QSize, decoded);
        const QSize size = pictureDecodeSize(natural, width, PictureShape{shapeHeight, 0});
        QVERIFY(qint64(size.width()) * size.height() <= kMaxPicturePixels);
        if (natural.height() > 100'000 && !decoded.isEmpty()) {
            // The cap, not the width, decides: same shape, within the cap.
            QVERIFY(size.width() < 100 && size.width() > 0);
            QVERIFY(qAbs(double(size.height()) / size.width() - 2960.0) < 40);
            return;
        }
        QCOMPARE(size, decoded);
    }

    void picturesDecodeWithinTheBudget()
    {
        const QImage huge = decodePicture(test::PictureServer::flatPng(QSize(5600, 5600)), 472);
        QCOMPARE(huge.size(), QSize(472, 472));
        QCOMPARE(huge.pixelColor(236, 236), QColor(0x3A, 0x7B, 0xD5));

        // A header that claims 100,000 × 100,000 pixels: refused before a
        // single row is decoded.
        QByteArray claim = test::PictureServer::claimingPng(QSize(100000, 100000));
        QBuffer header(&claim);
        QCOMPARE(QImageReader(&header).size(), QSize(100000, 100000));
        QVERIFY(decodePicture(claim, 472).isNull());

        QVERIFY(decodePicture(QByteArray("not a picture"), 472).isNull());
    }
};

QTEST_MAIN(TestPictureDecode)
#include "tst_picture_decode.moc"
