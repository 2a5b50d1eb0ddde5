// A minimal application that runs the button helper client, for the test that kills it: it
// starts the helper given as its argument and runs until it is killed.

#include "app/buttons/usb_button_helper.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString helper = QString::fromLocal8Bit(argv[1]);
    tarnel::USBButtonHelper client([helper] { return tarnel::HelperLocation{helper, true}; });
    client.onStatus = [](const QString &text) {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    };
    client.start(QStringLiteral("0x1b3f"), QStringLiteral("0x2002"), std::nullopt, true, false);
    return app.exec();
}
