// Opens the class library's open dialog through the Qt widget set and prints the texts Qt shows on
// it, one "name=text" line each, then cancels it. The language tests run it under the locale each
// case names: Qt reads the system's language once per process.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include <vcl/Dialogs.h>
#include <vcl/qt/QtWidgetSet.h>

namespace {

QFileDialog* ShownFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isModal() && dialog->isVisible())
            return dialog;
    return nullptr;
}

void Print(const char* name, const QString& text) { std::printf("%s=%s\n", name, text.toUtf8().constData()); }

// Prints what the dialog shows and cancels it; false while no dialog is up.
bool ReadAndCancel()
{
    QFileDialog* dialog = ShownFileDialog();
    if (dialog == nullptr)
        return false;
    const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    const auto* lookIn = dialog->findChild<QLabel*>("lookInLabel");
    if (buttons == nullptr || lookIn == nullptr) {
        std::fprintf(stderr, "the file dialog has no button box or look-in label\n");
        dialog->reject();
        return true;
    }
    Print("open", buttons->button(QDialogButtonBox::Open)->text());
    Print("cancel", buttons->button(QDialogButtonBox::Cancel)->text());
    Print("lookin", lookIn->text());
    dialog->reject();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    TQtWidgetSetInstallation qt(argc, argv);
    TOpenDialog open(nullptr);
    open.SetTitle("Sounddatei laden");
    bool read = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!read)
            read = ReadAndCancel();
    });
    poll.start(10);
    const bool chosen = open.Execute();
    std::fflush(stdout);
    return read && !chosen ? 0 : 1;
}
