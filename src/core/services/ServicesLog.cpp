/*
 * Holds the single definition behind the header's declaration; a second one breaks linking.
 */
#include "services/ServicesLog.h"

namespace tavik {

Q_LOGGING_CATEGORY(lcServices, "tavik.services", QtWarningMsg)

} // namespace tavik
