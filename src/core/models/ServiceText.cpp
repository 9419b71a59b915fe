#include "ServiceText.h"

namespace tavik {

QString clipServiceText(QString text, qsizetype maxLength)
{
    if (text.size() <= maxLength || maxLength < 1)
        return text;
    qsizetype keep = maxLength - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.append(QChar(0x2026));
    return text;
}

} // namespace tavik
