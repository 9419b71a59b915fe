#pragma once

#include <QString>
#include <memory>

namespace tavik::platform {

// A shared library loaded into the process. Libraries are never unloaded:
// code and data they handed out stay valid for the rest of the run.
class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;

    // The address of an exported symbol. Throws std::runtime_error with the
    // loader's own text when the library does not export it.
    virtual void *resolve(const char *name) = 0;

    // Loads the library at `absolutePath`; the path is used as given and
    // never searched for. Throws std::runtime_error with the loader's own
    // text when the file does not load.
    static std::shared_ptr<DynamicLibrary> load(const QString &absolutePath);
};

} // namespace tavik::platform
