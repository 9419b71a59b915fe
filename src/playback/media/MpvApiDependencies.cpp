#include "MpvApiDependencies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <optional>
#include <thread>
#include <vector>

namespace tavik::media {

namespace {

constexpr std::chrono::microseconds kPauseBetweenOpens{500};

struct ElfNeeds {
    QStringList needed;
    QStringList searchDirs; // its own RUNPATH (or RPATH), "$ORIGIN" resolved
};

template <typename T>
bool readAt(QFile &file, qint64 offset, T *out, qint64 count = 1)
{
    const qint64 bytes = qint64(sizeof(T)) * count;
    return file.seek(offset) && file.read(reinterpret_cast<char *>(out), bytes) == bytes;
}

// The DT_NEEDED names and search folders of a 64-bit ELF shared library,
// read from its program headers and dynamic section alone.
std::optional<ElfNeeds> readNeeds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Elf64_Ehdr header{};
    if (!readAt(file, 0, &header) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)
        || header.e_phnum == 0 || header.e_phnum > 256)
        return std::nullopt;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!readAt(file, qint64(header.e_phoff), segments.data(), header.e_phnum))
        return std::nullopt;
    const auto fileOffset = [&](Elf64_Addr address) -> std::optional<qint64> {
        for (const Elf64_Phdr &s : segments) {
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
                return qint64(address - s.p_vaddr + s.p_offset);
        }
        return std::nullopt;
    };
    const auto dynamic = std::find_if(segments.begin(), segments.end(),
                                      [](const Elf64_Phdr &s) { return s.p_type == PT_DYNAMIC; });
    if (dynamic == segments.end() || dynamic->p_filesz > 64 * 1024)
        return std::nullopt;
    std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
    if (!readAt(file, qint64(dynamic->p_offset), entries.data(), qint64(entries.size())))
        return std::nullopt;
    Elf64_Addr strtab = 0;
    Elf64_Xword strsz = 0;
    std::vector<Elf64_Xword> needed;
    std::optional<Elf64_Xword> runpath, rpath;
    for (const Elf64_Dyn &e : entries) {
        if (e.d_tag == DT_NULL)
            break;
        switch (e.d_tag) {
        case DT_STRTAB: strtab = e.d_un.d_ptr; break;
        case DT_STRSZ: strsz = e.d_un.d_val; break;
        case DT_NEEDED: needed.push_back(e.d_un.d_val); break;
        case DT_RUNPATH: runpath = e.d_un.d_val; break;
        case DT_RPATH: rpath = e.d_un.d_val; break;
        default: break;
        }
    }
    const std::optional<qint64> at = fileOffset(strtab);
    if (!at || strsz == 0 || strsz > 4 * 1024 * 1024)
        return std::nullopt;
    QByteArray strings(qsizetype(strsz), '\0');
    if (!readAt(file, *at, strings.data(), qint64(strsz)))
        return std::nullopt;
    const auto text = [&](Elf64_Xword offset) {
        return offset < strsz ? QString::fromLocal8Bit(strings.constData() + offset) : QString();
    };
    ElfNeeds out;
    for (Elf64_Xword offset : needed) {
        if (const QString name = text(offset); !name.isEmpty())
            out.needed << name;
    }
    const QString origin = QFileInfo(path).absolutePath();
    if (const auto dirs = runpath ? runpath : rpath) {
        for (QString dir : text(*dirs).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            out.searchDirs << dir.replace(QStringLiteral("$ORIGIN"), origin).replace(QStringLiteral("${ORIGIN}"), origin);
    }
    return out;
}

// The folders the dynamic loader searches by default: those of the C
// library (the multiarch folder on Debian), then the traditional ones.
QStringList systemDirs()
{
    QStringList dirs;
    for (const QString &dir : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << dir;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&::dlopen), &info) && info.dli_fname) {
        const QString libc = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
        dirs << libc;
        if (libc.startsWith(QLatin1String("/lib")))
            dirs << QStringLiteral("/usr") + libc;
        else if (libc.startsWith(QLatin1String("/usr/lib")))
            dirs << libc.mid(4);
    }
    dirs << QStringLiteral("/lib64") << QStringLiteral("/usr/lib64") << QStringLiteral("/lib") << QStringLiteral("/usr/lib");
    dirs.removeDuplicates();
    return dirs;
}

bool isLoaded(const QString &name)
{
    void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // only the count this check added
    return handle != nullptr;
}

class Walk {
public:
    QStringList order;

    void visit(const QString &name, const QStringList &requesterDirs)
    {
        if (m_seen.contains(name))
            return;
        m_seen.insert(name);
        if (isLoaded(name))
            return; // and so is everything it needs
        const QString path = locate(name, requesterDirs);
        if (path.isEmpty())
            return;
        const std::optional<ElfNeeds> needs = readNeeds(path);
        if (!needs)
            return;
        for (const QString &dependency : needs->needed)
            visit(dependency, needs->searchDirs);
        order << name;
    }

private:
    QString locate(const QString &name, const QStringList &requesterDirs) const
    {
        if (name.contains(QLatin1Char('/')))
            return QFileInfo(name).isFile() ? name : QString();
        for (const QStringList *dirs : {&requesterDirs, &m_system}) {
            for (const QString &dir : *dirs) {
                const QString candidate = dir + QLatin1Char('/') + name;
                if (QFileInfo(candidate).isFile())
                    return candidate;
            }
        }
        return {};
    }

    QSet<QString> m_seen;
    const QStringList m_system = systemDirs();
};

} // namespace

QStringList unloadedDependenciesInLoadOrder(const QString &library)
{
    Walk walk;
    walk.visit(library, {});
    // The library itself is its caller's to open.
    if (!walk.order.isEmpty() && walk.order.constLast() == library)
        walk.order.removeLast();
    return walk.order;
}

void openDependenciesOneByOne(const QString &library)
{
    for (const QString &name : unloadedDependenciesInLoadOrder(library)) {
        // Opened the way the library's own open would: it then finds each
        // one loaded. Never closed, as the library itself is never closed.
        (void)dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL);
        // The lock is not fair: taken again at once, the next open would
        // keep a woken waiter out for open after open (40 ms and more). A
        // pause lets it in; the whole load takes about a tenth longer.
        std::this_thread::sleep_for(kPauseBetweenOpens);
    }
}

} // namespace tavik::media
