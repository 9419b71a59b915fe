// The reader of libmpv's messages, fed with what the real libmpv of this
// machine printed (the captures of capture_mpv_messages).
#include "MpvCaptures.h"

#include "playback/session/MpvMessageReader.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using M = MpvMessageMeaning;

namespace {

// Reads every message of `messages` as one file of one player would.
int streams = 0;

QList<M> readAll(MpvMessageReader &reader, const QList<media::LogMessage> &messages, quint64 file = 1)
{
    QList<M> out;
    quint64 number = 0;
    for (const media::LogMessage &m : messages)
        out << reader.read(m, MpvMessageOrigin{&streams, file, ++number});
    return out;
}

const media::LogMessage *find(const QList<media::LogMessage> &messages, const QString &head)
{
    for (const media::LogMessage &m : messages) {
        if (m.text.startsWith(head))
            return &m;
    }
    return nullptr;
}

} // namespace

class TestMpvMessageReader : public QObject {
    Q_OBJECT
private slots:
    // Every decoding mode plays here in software after its probe: none of
    // its lines is a fault of the video output or a failure to show.
    void decodingModesProbeQuietly_data()
    {
        QTest::addColumn<QString>("capture");
        for (const char *mode : {"auto-safe", "auto-copy", "d3d11va-copy", "d3d11va-copy-hls", "d3d11va", "dxva2-copy",
                                 "dxva2", "software"})
            QTest::newRow(mode) << QStringLiteral("decode-") + QLatin1String(mode);
    }
    void decodingModesProbeQuietly()
    {
        QFETCH(QString, capture);
        const QList<media::LogMessage> messages = capturedMpvMessages(capture);
        MpvMessageReader reader;
        const QList<M> meanings = readAll(reader, messages);
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(meanings[i] == M::DecoderProbe, qPrintable(messages[i].prefix + ' ' + messages[i].text));
        // The probe is over with the file's first picture.
        QVERIFY(!reader.probing());
        QVERIFY(!reader.networkFailed(MpvMessageOrigin{&streams, 1, 0}));
    }

    // The copy-back probe opens the v4l2 wrapper, whose codec then fails:
    // every line from the wrapper's first through that failure is the probe.
    void probeRunsFromTheWrapperToItsCodec()
    {
        const QList<media::LogMessage> messages = capturedMpvMessages(QStringLiteral("decode-auto-copy"));
        const media::LogMessage *wrapper = find(messages, QStringLiteral("h264_v4l2m2m: Could not find"));
        const media::LogMessage *codec = find(messages, QStringLiteral("Could not open codec"));
        QVERIFY(wrapper && codec);
        MpvMessageReader reader;
        int streams = 0;
        QCOMPARE(reader.read(*wrapper, {&streams, 1, 1}), M::DecoderProbe);
        QVERIFY(reader.probing());
        QCOMPARE(reader.read(*codec, {&streams, 1, 2}), M::DecoderProbe);
        QVERIFY(!reader.probing());
        // A codec that fails after the probe has ended is a real failure.
        QCOMPARE(reader.read(*codec, {&streams, 1, 3}), M::Note);
        // One message asked twice (error stream, then log stream) is read once.
        QCOMPARE(reader.read(*wrapper, {&streams, 1, 4}), M::DecoderProbe);
        QCOMPARE(reader.read(*codec, {&streams, 1, 5}), M::DecoderProbe);
        QCOMPARE(reader.read(*codec, {&streams, 1, 5}), M::DecoderProbe);
    }

    // A probe cut off by a new open (or a new player) does not swallow the
    // next file's real codec failure.
    void probeLastsOneFile_data()
    {
        QTest::addColumn<bool>("newPlayer");
        QTest::newRow("new open") << false;
        QTest::newRow("new player") << true;
    }
    void probeLastsOneFile()
    {
        QFETCH(bool, newPlayer);
        const QList<media::LogMessage> messages = capturedMpvMessages(QStringLiteral("decode-auto-copy"));
        const media::LogMessage *wrapper = find(messages, QStringLiteral("h264_v4l2m2m: can't configure"));
        const media::LogMessage *codec = find(messages, QStringLiteral("Could not open codec"));
        QVERIFY(wrapper && codec);
        MpvMessageReader reader;
        int first = 0, second = 0;
        QCOMPARE(reader.read(*wrapper, {&first, 1, 1}), M::DecoderProbe);
        QVERIFY(reader.probing());
        const MpvMessageOrigin next = newPlayer ? MpvMessageOrigin{&second, 1, 1} : MpvMessageOrigin{&first, 2, 2};
        QCOMPARE(reader.read(*codec, next), M::Note);
    }

    // Streams that stall, are cut short or never answer: FFmpeg's reconnects
    // are network faults, the holes they leave damaged data; nothing is a
    // fault of the video output, and the file's network has failed.
    void brokenStreams_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("stalled") << "stream-stalled" << true;
        QTest::newRow("truncated") << "stream-truncated" << true;
        QTest::newRow("silent") << "stream-silent" << false;
    }
    void brokenStreams()
    {
        QFETCH(QString, capture);
        QFETCH(bool, damaged);
        const QList<media::LogMessage> messages = capturedMpvMessages(capture);
        MpvMessageReader reader;
        const QList<M> meanings = readAll(reader, messages);
        int notes = 0;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QString what = messages[i].prefix + ' ' + messages[i].text;
            QVERIFY2(meanings[i] != M::VideoOutputFault && meanings[i] != M::OpenFailure, qPrintable(what));
            if (messages[i].prefix == QLatin1String("ffmpeg") && messages[i].text.startsWith(QLatin1String("http:")))
                QVERIFY2(meanings[i] == M::NetworkFault, qPrintable(what));
            else if (!messages[i].text.startsWith(QLatin1String("AVHWDeviceContext")))
                QVERIFY2(meanings[i] == M::DamagedData, qPrintable(what));
            notes += meanings[i] == M::Note ? 1 : 0;
        }
        QCOMPARE(notes, 0);
        QCOMPARE(meanings.contains(M::DamagedData), damaged);
        QVERIFY(reader.networkFailed(MpvMessageOrigin{&streams, 1, 0}));
        // ... for that file only.
        QVERIFY(!reader.networkFailed(MpvMessageOrigin{&streams, 2, 0}));
    }

    // The word tests still decide what the captures do not cover.
    void otherMessages_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("meaning");
        QTest::newRow("render context") << "vo/gpu" << "error" << "Failed to create a render context"
                                        << int(M::VideoOutputFault);
        QTest::newRow("hwdec init") << "vd" << "error" << "Failed to initialize hwdec vaapi" << int(M::VideoOutputFault);
        QTest::newRow("refused open") << "stream" << "error"
                                      << "Failed to open http://127.0.0.1:9/video/ep1.m3u8?sign=x." << int(M::OpenFailure);
        QTest::newRow("tcp refused") << "ffmpeg" << "error" << "tcp: Connection to tcp://127.0.0.1:9 failed"
                                     << int(M::NetworkFault);
        QTest::newRow("no failure word") << "cplayer" << "info" << "VO: [libmpv] 640x360 yuv420p" << int(M::Note);
    }
    void otherMessages()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(int, meaning);
        MpvMessageReader reader;
        QCOMPARE(int(reader.read(media::LogMessage{prefix, level, text}, {})), meaning);
    }
};

QTEST_GUILESS_MAIN(TestMpvMessageReader)
#include "tst_mpv_message_reader.moc"
