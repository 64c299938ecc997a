#include <vcl/qt/QtEmbedding.h>

#include <QPointer>
#include <QWidget>

#include <map>

#include "QtPeers.h"

namespace {

// The forms shown inside widgets of the program, with their hosts (null once a host let go).
std::map<const TForm*, QPointer<QWidget>>& EmbeddingHosts()
{
    static std::map<const TForm*, QPointer<QWidget>> hosts;
    return hosts;
}

}  // namespace

bool FindEmbeddingHost(const TForm& form, QWidget*& host)
{
    const auto found = EmbeddingHosts().find(&form);
    if (found == EmbeddingHosts().end())
        return false;
    host = found->second.data();
    return true;
}

TQtEmbeddedForm::TQtEmbeddedForm(std::unique_ptr<TForm> form, QWidget& host) : FForm(std::move(form))
{
    if (FForm->GetPeer() != nullptr)
        throw EInvalidOperation("The form " + FForm->GetName() + " has a window of its own already");
    EmbeddingHosts()[FForm.get()] = &host;
}

TQtEmbeddedForm::~TQtEmbeddedForm()
{
    const TForm* form = FForm.get();
    FForm.reset();  // its window goes with its peer, while the form still counts as embedded
    EmbeddingHosts().erase(form);
}

QWidget* TQtEmbeddedForm::Window() const
{
    const TQtPeer* peer = TQtPeer::Of(FForm.get());
    return peer != nullptr ? peer->Widget() : nullptr;
}

void TQtEmbeddedForm::ReleaseHost()
{
    EmbeddingHosts()[FForm.get()] = nullptr;
    if (auto* peer = dynamic_cast<TFormPeer*>(FForm->GetPeer()))
        peer->ReleaseHost();
}

void RunClassLibraryCall(const std::function<void()>& call) { RunEntry(call); }
