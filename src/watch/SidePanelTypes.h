#pragma once

#include "models/CommentModels.h"

#include <QtQml/qqml.h>

namespace tavik {

// The discussion's comments as the side panel's views read them.
struct CommentForeign {
    Q_GADGET
    QML_FOREIGN(tavik::Comment)
    QML_VALUE_TYPE(comment)
};

} // namespace tavik
