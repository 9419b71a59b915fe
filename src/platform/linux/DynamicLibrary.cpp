#include "platform/DynamicLibrary.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace tavik::platform {

namespace {

std::string lastLoaderError(const std::string &fallback)
{
    const char *text = ::dlerror();
    return text ? std::string(text) : fallback;
}

class PosixLibrary final : public DynamicLibrary {
public:
    explicit PosixLibrary(void *handle) : m_handle(handle) {}

    void *resolve(const char *name) override
    {
        ::dlerror(); // clear a stale error so that a null symbol is told apart
        void *symbol = ::dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(lastLoaderError(std::string("undefined symbol: ") + name));
        return symbol;
    }

private:
    void *m_handle; // never closed: see the class comment
};

} // namespace

std::shared_ptr<DynamicLibrary> DynamicLibrary::load(const QString &absolutePath)
{
    // A relative name would make the loader search its path list.
    if (!QDir::isAbsolutePath(absolutePath))
        throw std::runtime_error("not an absolute library path: " + absolutePath.toStdString());
    const QByteArray path = QFile::encodeName(absolutePath);
    void *handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(lastLoaderError("cannot load library"));
    return std::make_shared<PosixLibrary>(handle);
}

} // namespace tavik::platform
