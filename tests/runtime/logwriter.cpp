// Writes numbered lines to a log of a profile, as another process of the suite would:
//     logwriter PROFILE LOG WRITER COUNT LENGTH
// Line n of writer w reads "w n " and then as many "x" as make it LENGTH bytes long.

#include <zeb/profile.h>

#include <QByteArray>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 6 || !zeb::profile::open(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("usage: logwriter PROFILE LOG WRITER COUNT LENGTH\n", stderr);
        return 2;
    }
    const QString log = QString::fromLocal8Bit(argv[2]);
    const QByteArray writer = argv[3];
    const int count = QByteArray(argv[4]).toInt();
    const int length = QByteArray(argv[5]).toInt();
    for (int n = 0; n < count; ++n) {
        QByteArray line = writer + ' ' + QByteArray::number(n) + ' ';
        zeb::profile::appendLog(log, line.leftJustified(length, 'x'));
    }
    return 0;
}
