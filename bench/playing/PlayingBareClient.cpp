// The bare side of the playing benchmark: the bare libmpv render client of
// the first-frame benchmark in a process of its own, playing one address.
// Prints "first-frame" on its standard output once the first frame is on
// screen, then plays until it is ended.
//   playing_bare_client <url> <referer>
#include "BareMpvClient.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // libmpv needs it, after the application object exists
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: playing_bare_client <url> <referer>\n");
        return 2;
    }
    BareMpvClient client;
    client.show();
    if (!client.start()) {
        std::fprintf(stderr, "the bare client could not start\n");
        return 1;
    }
    client.setFirstFrameCallback([] {
        std::printf("first-frame\n");
        std::fflush(stdout);
    });
    client.load(args[1], args[2].toUtf8());
    return app.exec();
}
