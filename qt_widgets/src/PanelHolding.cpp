/*
 * Shows the panel's form inside its host widget and puts off its destruction until running class
 * library calls end.
 */
#include "PanelHolding.h"

namespace Tonwerk::detail {

PanelHolding::PanelHolding(QWidget& host, std::unique_ptr<TForm> form, TTonwerkFrameKomp& frame,
                           std::function<void(bool)> showPosition)
    : Embedding(std::move(form), host), Link(frame, std::move(showPosition))
{
    Embedding.Form().Show();
}

void Dispose(std::unique_ptr<PanelHolding> holding)
{
    holding->Embedding.ReleaseHost();
    // The shared_ptr keeps the closure copyable, which a captured unique_ptr would prevent.
    DisposeAfterClassLibraryCalls([held = std::shared_ptr<PanelHolding>(std::move(holding))]() mutable { held.reset(); });
}

}  // namespace Tonwerk::detail
