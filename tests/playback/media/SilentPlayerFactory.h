#pragma once

#include "MediaPlayerFactory.h"

namespace tavik::test {

// libmpv players without a sound device (there is none on test machines).
class SilentPlayerFactory final : public media::MediaPlayerFactory {
public:
    std::shared_ptr<media::MediaPlayer> create(const media::MediaPlayerOptions &options) override
    {
        media::MediaPlayerOptions o = options;
        o.handleOptions.append(qMakePair(QStringLiteral("ao"), QStringLiteral("null")));
        return media::MpvPlayerFactory().create(o);
    }
};

} // namespace tavik::test
