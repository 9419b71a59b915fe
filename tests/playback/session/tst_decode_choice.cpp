// The decoding table: libmpv's hwdec and the hardware flag for every mode,
// the risky-stream test, the alternate copy-back decoder and software decoding.
#include "playback/session/DecodeChoice.h"

#include <QtTest>

using namespace tavik;

// Needed for the mode to be a column of the table below.
Q_DECLARE_METATYPE(tavik::VideoDecodeMode)

class TestDecodeChoice : public QObject {
    Q_OBJECT
private slots:
    // Compatibility and the mode Cpu both turn the hardware flag off and give "auto-copy".
    // Otherwise only Auto looks at the label; the fixed modes map to one hwdec each, as AutoSafe
    // shows by staying at "auto-safe" for a 1080P label that Auto treats as risky.
    void table_data()
    {
        QTest::addColumn<VideoDecodeMode>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("compatibility");
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<QString>("hwdec");
        using M = VideoDecodeMode;
        QTest::newRow("auto, 1080P is risky") << M::Auto << "1080P" << false << true << "d3d11va-copy";
        QTest::newRow("auto, HLS is risky") << M::Auto << "HLS 自适应" << false << true << "d3d11va-copy";
        QTest::newRow("auto, 4K is risky") << M::Auto << "4K" << false << true << "d3d11va-copy";
        QTest::newRow("auto, 720P") << M::Auto << "720P" << false << true << "auto-safe";
        QTest::newRow("autoSafe") << M::AutoSafe << "1080P" << false << true << "auto-safe";
        QTest::newRow("autoCopy") << M::AutoCopy << "720P" << false << true << "auto-copy";
        // The hwdec string alone does not tell software from hardware: AutoCopy has the same
        // "auto-copy" with the flag true.
        QTest::newRow("cpu") << M::Cpu << "720P" << false << false << "auto-copy";
        QTest::newRow("gpu") << M::Gpu << "720P" << false << true << "d3d11va-copy";
        QTest::newRow("d3d11va") << M::D3d11va << "720P" << false << true << "d3d11va";
        QTest::newRow("dxva2Copy") << M::Dxva2Copy << "720P" << false << true << "dxva2-copy";
        QTest::newRow("dxva2") << M::Dxva2 << "720P" << false << true << "dxva2";
        // Compatibility comes before the mode: without it, Gpu would give "d3d11va-copy" and a
        // true flag, as in the row named gpu.
        QTest::newRow("compatibility, gpu") << M::Gpu << "1080P" << true << false << "auto-copy";
        QTest::newRow("compatibility, auto") << M::Auto << "720P" << true << false << "auto-copy";
    }
    void table()
    {
        QFETCH(VideoDecodeMode, mode);
        QFETCH(QString, label);
        QFETCH(bool, compatibility);
        QFETCH(bool, hardware);
        QFETCH(QString, hwdec);
        QCOMPARE(hardwareForMode(label, compatibility, mode), hardware);
        QCOMPARE(hwdecForMode(label, compatibility, mode), hwdec);
    }

    // A label is risky by codec name or by size. The name may sit inside a longer label, and case
    // does not matter, as "uhd" shows; 480P names neither.
    void riskyStream_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("risky");
        QTest::newRow("HEVC") << "HEVC" << true;
        QTest::newRow("h.265") << "超清 H.265" << true;
        QTest::newRow("H264") << "H264" << true;
        QTest::newRow("2160P") << "2160P" << true;
        QTest::newRow("UHD") << "uhd" << true;
        QTest::newRow("480P") << "480P" << false;
        QTest::newRow("empty") << "" << false;
    }
    void riskyStream()
    {
        QFETCH(QString, label);
        QFETCH(bool, risky);
        QCOMPARE(isRiskyStream(label), risky);
    }

    // The two copy-back decoders are each other's alternate, and "auto-safe" goes to
    // "d3d11va-copy". In none of these cases does the alternate equal what was passed in, so
    // switching to it is a real change.
    void alternateAndSoftware()
    {
        QCOMPARE(alternateCopyHwdec(QStringLiteral("auto-safe")), QStringLiteral("d3d11va-copy"));
        QCOMPARE(alternateCopyHwdec(QStringLiteral("d3d11va-copy")), QStringLiteral("dxva2-copy"));
        QCOMPARE(alternateCopyHwdec(QStringLiteral("dxva2-copy")), QStringLiteral("d3d11va-copy"));
        // A null value counts as software decoding just as "no" does, so a decoder that is not
        // known is not taken for hardware.
        QVERIFY(isSoftwareDecoding(QString()));
        QVERIFY(isSoftwareDecoding(QStringLiteral("no")));
        QVERIFY(!isSoftwareDecoding(QStringLiteral("vaapi-copy")));
    }
};

QTEST_MAIN(TestDecodeChoice)
#include "tst_decode_choice.moc"
