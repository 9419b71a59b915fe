#include "playback/session/MpvMessageReader.h"

#include "playback/session/FailureText.h"

#include <QRegularExpression>

namespace tavik {

namespace {

bool startsWith(const QString &text, const char *head)
{
    return text.startsWith(QLatin1String(head), Qt::CaseInsensitive);
}

bool containsAny(const QString &lower, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// FFmpeg's decoders and demuxers speak as "ffmpeg/video", "ffmpeg/audio" and
// "ffmpeg/demuxer"; its network protocols as plain "ffmpeg".
bool isDecoderPrefix(const QString &prefix)
{
    return prefix == QLatin1String("ffmpeg/video") || prefix == QLatin1String("ffmpeg/audio");
}

} // namespace

bool MpvMessageReader::isDecoderWrapperLine(const QString &text)
{
    // FFmpeg names a hardware wrapper "<codec>_<method>".
    static const QRegularExpression wrapper(
        QStringLiteral(R"(^[a-z0-9]+_(v4l2m2m|cuvid|qsv|mediacodec|mmal|rkmpp|crystalhd|omx|amf|vaapi|vdpau|nvdec|)"
                       R"(videotoolbox|d3d11va|dxva2|drm|vulkan): )"));
    return wrapper.match(text).hasMatch();
}

bool MpvMessageReader::isNetworkFaultText(const QString &prefix, const QString &text)
{
    // FFmpeg's network protocols speak as plain "ffmpeg", each under its
    // name, and only of trouble at the levels read here: "http: Will
    // reconnect at 400000 in 0 second(s), error=Connection timed out.",
    // "http: Stream ends prematurely at 3167000, should be 3519375",
    // "tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused".
    if (prefix != QLatin1String("ffmpeg"))
        return false;
    for (const char *protocol : {"http:", "https:", "tcp:", "tls:", "udp:"}) {
        if (startsWith(text, protocol))
            return true;
    }
    return false;
}

bool MpvMessageReader::isDamagedDataText(const QString &prefix, const QString &text)
{
    // A decoder (not a hardware wrapper) speaking of the data it was given:
    // "h264: Invalid NAL unit size (16753 > 8477).", "h264: Error splitting
    // the input into NAL units.".
    if (isDecoderPrefix(prefix))
        return !isDecoderWrapperLine(text);
    // The same decoder's words before it knows its stream: "NULL: missing
    // picture in access unit with size 8481".
    if (prefix == QLatin1String("ffmpeg"))
        return startsWith(text, "NULL:");
    // The demuxer of a file cut short: "… Packet corrupt (stream = 0, dts =
    // 128000).", "… stream 1, offset 0x63ad4: partial file".
    if (prefix == QLatin1String("ffmpeg/demuxer"))
        return containsAny(text.toLower(), {"partial file", "packet corrupt", "invalid data"});
    // libmpv's own decoders: "Error while decoding frame!".
    if (prefix == QLatin1String("vd") || prefix == QLatin1String("ad"))
        return startsWith(text, "Error while decoding frame");
    return false;
}

MpvMessageMeaning MpvMessageReader::read(const media::LogMessage &message, const MpvMessageOrigin &origin)
{
    if (origin.number != 0 && origin == m_last)
        return m_lastMeaning;
    // Another file or another player: a probe or a network fault of the one
    // before is not this one's.
    if (origin.streams != m_last.streams || origin.file != m_last.file) {
        m_probing = false;
        m_networkFailed = false;
    }
    m_last = origin;
    m_lastMeaning = readFresh(message);
    return m_lastMeaning;
}

MpvMessageMeaning MpvMessageReader::readFresh(const media::LogMessage &message)
{
    const QString text = message.text.trimmed();
    // "Unsupported hwdec: d3d11va-copy": a decoder this libmpv does not know;
    // it decodes in software without a further word.
    if (startsWith(text, "Unsupported hwdec:"))
        return MpvMessageMeaning::DecoderProbe;
    // A device that is not there ("AVHWDeviceContext: Cannot load
    // libcuda.so.1"): libmpv tries the next decoder.
    if (message.prefix == QLatin1String("ffmpeg") && startsWith(text, "AVHWDeviceContext:"))
        return MpvMessageMeaning::DecoderProbe;
    // A wrapper without its device ("h264_v4l2m2m: Could not find a valid
    // device", "h264_v4l2m2m: can't configure decoder") opens a codec that
    // then fails: the probe lasts until that "Could not open codec.".
    if (isDecoderPrefix(message.prefix) && isDecoderWrapperLine(text)) {
        m_probing = true;
        return MpvMessageMeaning::DecoderProbe;
    }
    // The end of one probe: the codec the wrapper could not open, and the
    // fallback that libmpv announces when it has tried them all.
    if (startsWith(text, "Falling back to software decoding")) {
        m_probing = false;
        return MpvMessageMeaning::DecoderProbe;
    }
    if (m_probing && message.prefix == QLatin1String("vd") && startsWith(text, "Could not open codec")) {
        m_probing = false;
        return MpvMessageMeaning::DecoderProbe;
    }
    if (isNetworkFaultText(message.prefix, text)) {
        m_networkFailed = true;
        return isOpenFailureText(text) ? MpvMessageMeaning::OpenFailure : MpvMessageMeaning::NetworkFault;
    }
    if (isDamagedDataText(message.prefix, text))
        return MpvMessageMeaning::DamagedData;
    if (isOpenFailureText(text))
        return MpvMessageMeaning::OpenFailure;
    if (isVideoOutputErrorText(message.prefix, message.level, stripUrlsForMatching(text)))
        return MpvMessageMeaning::VideoOutputFault;
    return MpvMessageMeaning::Note;
}

} // namespace tavik
