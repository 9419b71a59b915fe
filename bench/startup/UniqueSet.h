#pragma once

#include <QHash>
#include <QString>

// A process's unique set (private clean and dirty pages) by what is mapped:
// a file's path, or the kernel's name for anonymous memory ("[heap]",
// "[stack]", "[anon]", "/memfd:…"), summed over its mappings, in MiB.
using UniqueSetByMapping = QHash<QString, double>;

UniqueSetByMapping uniqueSetByMapping(qint64 pid);

// Prints where the two processes' unique sets go: the C library's main heap,
// other anonymous memory, the program's executable, the libraries both map,
// those only one maps (the largest by name), and the rest.
void printUniqueSetParts(const UniqueSetByMapping &minimal, const QString &minimalProgram,
                         const UniqueSetByMapping &program, const QString &programPath);
