/*
 * Splits a process's private memory by mapping and prints two such splits side by side. One table
 * per process is read from smaps; for printing, each table is summed with the other as reference,
 * since a library is shared or own only by comparison. Each mapping name falls into one kind, by
 * the first test that fits. The tables must be taken while the processes live, whereas printing
 * needs only the tables and the program paths.
 */
#include "UniqueSet.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

UniqueSetByMapping uniqueSetByMapping(qint64 pid)
{
    UniqueSetByMapping parts;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return parts;
    // Only the first line of a mapping opens with an address range; the attribute lines below it
    // start with a label and a colon, so they do not match.
    static const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    QString current;
    for (const QByteArray &raw : smaps.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (header.match(line).hasMatch()) {
            // address perms offset device inode [name]
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The name is the sixth field and all after it, joined again because a path may hold
            // spaces. Mappings without a name share the key [anon].
            current = fields.size() > 5 ? fields.mid(5).join(QLatin1Char(' ')) : QStringLiteral("[anon]");
            continue;
        }
        if (line.startsWith(QLatin1String("Private_Clean:")) || line.startsWith(QLatin1String("Private_Dirty:"))) {
            const QString kib = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed().section(QLatin1Char(' '), 0, 0);
            // Adds up, because a file can have several mappings with two such lines each. The
            // lookup also creates an entry at 0 MiB, so a library without private pages still has
            // a key, and sumsOf relies on that key to see that the process maps it.
            parts[current] += kib.toDouble() / 1024.0;
        }
    }
    return parts;
}

namespace {

enum class Part { Heap, Anonymous, Executable, Library, OtherFile };

Part partOf(const QString &name, const QString &executable)
{
    if (name == QLatin1String("[heap]"))
        return Part::Heap;
    // The slashed names here are memory or devices rather than ordinary files, so they must be
    // caught before the file tests below.
    if (!name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("/memfd:"))
        || name.startsWith(QLatin1String("/dev/")) || name.startsWith(QLatin1String("/SYSV")))
        return Part::Anonymous;
    // Symlinks are resolved on this side, so `executable` must be passed in canonical form too.
    if (QFileInfo(name).canonicalFilePath() == executable)
        return Part::Executable;
    // Looks anywhere in the path, to catch versioned names such as libz.so.1.
    if (name.contains(QLatin1String(".so")))
        return Part::Library;
    return Part::OtherFile;
}

struct Sums {
    double heap = 0, anonymous = 0, executable = 0, sharedLibraries = 0, ownLibraries = 0, otherFiles = 0;
    int ownLibraryCount = 0;
    std::vector<std::pair<double, QString>> own;
};

Sums sumsOf(const UniqueSetByMapping &parts, const QString &executable, const UniqueSetByMapping &other)
{
    Sums sums;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        switch (partOf(it.key(), executable)) {
        case Part::Heap: sums.heap += it.value(); break;
        case Part::Anonymous: sums.anonymous += it.value(); break;
        case Part::Executable: sums.executable += it.value(); break;
        case Part::OtherFile: sums.otherFiles += it.value(); break;
        case Part::Library:
            // Compared by full path: the same library loaded from two places counts as own on both
            // sides.
            if (other.contains(it.key())) {
                sums.sharedLibraries += it.value();
            } else {
                sums.ownLibraries += it.value();
                ++sums.ownLibraryCount;
                sums.own.emplace_back(it.value(), QFileInfo(it.key()).fileName());
            }
            break;
        }
    }
    // Pairs compare by size first, so the libraries with the most private memory lead the list.
    std::sort(sums.own.begin(), sums.own.end(), std::greater<>());
    return sums;
}

} // namespace

void printUniqueSetParts(const UniqueSetByMapping &minimal, const QString &minimalProgram,
                         const UniqueSetByMapping &program, const QString &programPath)
{
    const Sums m = sumsOf(minimal, QFileInfo(minimalProgram).canonicalFilePath(), program);
    const Sums p = sumsOf(program, QFileInfo(programPath).canonicalFilePath(), minimal);
    const auto row = [](const char *what, double a, double b) {
        std::printf("  %-58s %8.1f %8.1f\n", what, a, b);
    };
    std::printf("\nwhere the unique set goes (last run of each, MiB)           minimal  program\n");
    row("C library main heap (brk)", m.heap, p.heap);
    row("other anonymous memory (arenas, large blocks, stacks, GL)", m.anonymous, p.anonymous);
    row("the executable", m.executable, p.executable);
    row("libraries both map (pages only this process maps)", m.sharedLibraries, p.sharedLibraries);
    // Kept in a variable because row takes a bare pointer, which must stay valid during the call.
    const QByteArray own = QStringLiteral("libraries only one maps (minimal %1, program %2)")
                               .arg(m.ownLibraryCount)
                               .arg(p.ownLibraryCount)
                               .toUtf8();
    row(own.constData(), m.ownLibraries, p.ownLibraries);
    row("other files (fonts, caches)", m.otherFiles, p.otherFiles);
    std::printf("  largest libraries only the program maps:");
    // Stops after eight or at the end of a shorter list; the comma goes before each entry but the
    // first.
    for (std::size_t i = 0; i < std::min<std::size_t>(8, p.own.size()); ++i)
        std::printf("%s %s %.1f", i ? "," : "", qPrintable(p.own[i].second), p.own[i].first);
    std::printf("\n");
}
