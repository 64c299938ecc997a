#include "QtUserInterface.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "QtConvert.h"
#include "QtPeers.h"

namespace {

QString WindowTitle(const AnsiString& title)
{
    return title.empty() ? QGuiApplication::applicationDisplayName() : ToQString(title);
}

QString StartDirectory(const AnsiString& initialDir)
{
    const QString directory = ToQString(initialDir);
    return !directory.isEmpty() && QDir(directory).exists() ? directory : QDir::currentPath();
}

}  // namespace

// The boxes and dialogs have no parent window: a form that goes away while one is open must not
// take the open dialog with it.
void TQtUserInterface::ShowMessageBox(const TMessageRequest& request)
{
    QMessageBox box(request.Kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                    WindowTitle(request.Title), ToQString(request.Text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TQtUserInterface::ExecuteFileDialog(TFileDialogRequest& request)
{
    const bool open = request.Kind == TFileDialogKind::Open;
    QFileDialog dialog(nullptr, ToQString(request.Title), StartDirectory(request.InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // As the class library's dialogs by default: a name may be typed that does not exist yet, and
    // saving over a file asks nothing.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToNameFilters(request.Filters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    }
    dialog.setDefaultSuffix(ToQString(request.DefaultExt));
    if (!request.FileName.empty())
        dialog.selectFile(ToQString(request.FileName));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.FileName = ToAnsiString(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    if (const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter()); chosen >= 0)
        request.FilterIndex = static_cast<int>(chosen) + 1;
    return true;
}

void TQtUserInterface::ModalDisplayStarted(TForm& form)
{
    if (auto* peer = dynamic_cast<TFormPeer*>(form.GetPeer()))
        peer->BeginModal();
}

void TQtUserInterface::ModalDisplayEnded(TForm& form, TModalResult)
{
    if (auto* peer = dynamic_cast<TFormPeer*>(form.GetPeer()))
        peer->EndModal();
}
