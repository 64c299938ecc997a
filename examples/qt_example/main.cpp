// The example's entry: its window in a QApplication of its own; the first argument names a sound
// for the panel.
#include <QApplication>

#include <iostream>

#include <SoundPanel.h>

#include "RecordingsWindow.h"

int main(int argc, char** argv)
{
    if (const QString problem = Tonwerk::displayProblem(); !problem.isEmpty()) {
        std::cerr << "TonwerkQtExample: " << problem.toStdString() << '\n';
        return 1;
    }
    QApplication application(argc, argv);
    RecordingsWindow window;
    if (argc > 1)
        window.panel()->loadSound(QString::fromLocal8Bit(argv[1]));
    window.show();
    return application.exec();
}
