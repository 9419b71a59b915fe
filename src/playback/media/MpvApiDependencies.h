#pragma once

#include <QStringList>

namespace tavik::media {

// The shared libraries `library` needs, directly or through each other, that
// the process has not loaded yet, each one after every library it needs
// itself (a library names what it needs in its ELF file; a file not found in
// the usual folders is left out, and its users load it as they always do).
//
// Opened one at a time in this order, each open holds the dynamic loader's
// lock only for that one library. libmpv brings about 170 libraries; opened
// at once, the loader held its lock for 150-350 ms (one at a time with a
// pause between: under 10 ms), and every other thread that needed it
// meanwhile waited: the render thread's software OpenGL looks
// up symbols through it whenever it compiles a shader, and the main thread
// waits on the render thread at each frame.
QStringList unloadedDependenciesInLoadOrder(const QString &library);

// Opens the libraries of `unloadedDependenciesInLoadOrder(library)` in turn,
// with a pause after each; one that fails is left for `library`'s own open
// to report.
void openDependenciesOneByOne(const QString &library);

} // namespace tavik::media
