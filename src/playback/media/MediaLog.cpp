/*
 * Holds the one definition of the logging category its header declares.
 */
#include "MediaLog.h"

namespace tavik::media {
Q_LOGGING_CATEGORY(lcMedia, "tavik.media", QtWarningMsg)
} // namespace tavik::media
