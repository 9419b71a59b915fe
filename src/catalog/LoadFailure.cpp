#include "LoadFailure.h"

#include "error/AppError.h"
#include "models/ErrorText.h"

namespace tavik {

QString LoadFailure::text() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppError &appError) {
        return appError.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}

QString LoadFailure::helpText() const
{
    return error ? buildErrorHelpText(error) : QString();
}

} // namespace tavik
