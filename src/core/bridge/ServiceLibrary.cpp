/*
 * Finds the native library, loads it and wraps a service object for one worker. Creating and
 * attaching share loadService and differ in the handle: the first calls the library's constructor
 * function, the second takes over an address that is already known. Failures leave as exceptions,
 * so a returned NativeService has a non-null handle.
 */
#include "bridge/ServiceLibrary.h"

#include "bridge/BridgeProtocol.h"
#include "error/AppError.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace tavik::bridge {

QString locateServiceLibrary(const QString &directory)
{
    const QString base = directory.isEmpty() ? platform::executableDir() : directory;
    // Made absolute and cleaned, so the error detail names the real place: "lib/../bin" under /opt
    // becomes /opt/bin plus the file name.
    const QString candidate = QDir::cleanPath(QFileInfo(base).absoluteFilePath() + u'/' + kServiceLibraryFileName);
    if (!QFileInfo::exists(candidate))
        throw AppError(QStringLiteral("未找到 ") + kServiceLibraryFileName, candidate);
    return candidate;
}

ServiceBindings::ServiceBindings(std::shared_ptr<platform::DynamicLibrary> library)
    : m_library(std::move(library))
{
}

// The cast is unchecked: the slot's type must match the signature of the export called `name`.
// When resolve throws, the slot stays null and the next call looks again.
template <class Fn>
Fn ServiceBindings::entry(Fn &slot, const char *name)
{
    if (!slot)
        slot = reinterpret_cast<Fn>(m_library->resolve(name));
    return slot;
}

ServiceBindings::NewFn ServiceBindings::serviceNew() { return entry(m_new, "tavik_service_new"); }
ServiceBindings::HandleCommandFn ServiceBindings::handleCommandJson()
{
    return entry(m_handle, "tavik_service_handle_command_json");
}
ServiceBindings::StringFreeFn ServiceBindings::stringFree() { return entry(m_free, "tavik_string_free"); }
ServiceBindings::ProtocolVersionFn ServiceBindings::protocolVersion()
{
    return entry(m_version, "tavik_bridge_protocol_version");
}

namespace {

NativeService loadService(const ServiceLibrarySource &source)
{
    const QString path = locateServiceLibrary(source.directory);
    NativeService service;
    service.library = source.loader ? source.loader(path) : platform::DynamicLibrary::load(path);
    if (!service.library)
        throw AppError(QStringLiteral("未找到 ") + kServiceLibraryFileName, path);
    service.bindings = ServiceBindings(service.library);
    return service;
}

} // namespace

NativeService createNativeService(const QString &version, const ServiceLibrarySource &source)
{
    NativeService service = loadService(source);
    // Our own copies; they live for the one call only.
    const QByteArray name(kServiceClientName);
    // Kept in a named variable because constData() points into it until serviceNew returns.
    const QByteArray versionText = versionTextOrDefault(version).toUtf8();
    service.handle = service.bindings.serviceNew()(name.constData(), versionText.constData());
    if (!service.handle)
        throw AppError(QStringLiteral("初始化 Rust catalog bridge 失败"));
    service.requestCounter = 0;
    return service;
}

// Reverses handleAddress(). Only zero is rejected, so the address must come from a live service
// object in this process. The library is loaded first, so a missing file is reported before a zero
// address.
NativeService attachNativeService(std::int64_t address, const ServiceLibrarySource &source)
{
    NativeService service = loadService(source);
    service.handle = reinterpret_cast<void *>(static_cast<std::intptr_t>(address));
    service.requestCounter = 0;
    if (address == 0)
        throw AppError(QStringLiteral("附着 Rust catalog bridge 失败"));
    return service;
}

} // namespace tavik::bridge
